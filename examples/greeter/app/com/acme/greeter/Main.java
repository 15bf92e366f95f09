package com.acme.greeter;

import com.acme.text.Framed;

/** Greets everyone named on the command line, using the text library beside the archive. */
public final class Main {
  public static void main(String[] args) {
    String who = args.length == 0 ? "world" : String.join(" and ", args);
    System.out.println(Framed.frame("Hello, " + who + "!", "Running on Java " + Runtime.version()));
  }
}
