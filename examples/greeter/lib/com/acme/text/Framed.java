package com.acme.text;

/** Draws a frame of stars around lines of text. */
public final class Framed {
  private Framed() {}

  public static String frame(String... lines) {
    int width = 0;
    for (String line : lines) {
      width = Math.max(width, line.length());
    }
    String edge = "*".repeat(width + 4);
    StringBuilder text = new StringBuilder(edge).append('\n');
    for (String line : lines) {
      text.append("* ").append(line).append(" ".repeat(width - line.length())).append(" *\n");
    }
    return text.append(edge).toString();
  }
}
