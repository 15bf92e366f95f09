package com.quendle.tovik;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintWriter;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URI;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;
import javax.tools.FileObject;
import javax.tools.ForwardingJavaFileManager;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileManager;
import javax.tools.JavaFileObject;
import javax.tools.SimpleJavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.StandardLocation;
import javax.tools.ToolProvider;

/**
 * Runs a Java source file: compiles it in memory (other sources under its root are found on the
 * source path), caches the classes per user, and calls the class's main method.
 *
 * <p>Arguments: the dotted class name, the root directory of its package tree (or "."), then the
 * program's own arguments.
 *
 * <p>The cache is keyed by the class name, the root and the runtime version; an entry also records
 * every source the compiler read with its hash, and is used only while all of them are unchanged.
 * A cache hit never loads the compiler.
 */
public final class TovikClassLoader extends ClassLoader {
  private static final String SOURCES_FILE = "sources";

  private final Map<String, byte[]> classes;

  private TovikClassLoader(Map<String, byte[]> classes, ClassLoader parent) {
    super(parent);
    this.classes = classes;
  }

  public static void main(String[] args) throws Throwable {
    if (args.length < 2) {
      System.err.println("Usage: TovikClassLoader ClassName Root [arguments]");
      System.exit(2);
    }
    String className = args[0];
    Path root = Paths.get(args[1]).toAbsolutePath().normalize();
    Path source = root.resolve(className.replace('.', '/') + ".java");
    Path cacheEntry = cacheRoot().resolve(hash(className + "\n" + root + "\n" + runtimeVersion()));

    Map<String, byte[]> compiled = readCache(cacheEntry);
    if (compiled == null) {
      CompileResult result = compile(source, root);
      if (result == null) {
        System.exit(1);
      }
      compiled = result.classes;
      writeCache(cacheEntry, result);
    }
    String[] programArgs = Arrays.copyOfRange(args, 2, args.length);
    run(new TovikClassLoader(compiled, ClassLoader.getSystemClassLoader()), className, programArgs);
  }

  // Compiled classes come first, so that stale class files beside the sources on the class path
  // do not shadow what was just compiled.
  @Override
  protected Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
    synchronized (getClassLoadingLock(name)) {
      Class<?> loaded = findLoadedClass(name);
      if (loaded == null) {
        loaded = classes.containsKey(name) ? findClass(name) : super.loadClass(name, false);
      }
      if (resolve) {
        resolveClass(loaded);
      }
      return loaded;
    }
  }

  @Override
  protected Class<?> findClass(String name) throws ClassNotFoundException {
    byte[] bytes = classes.get(name);
    if (bytes == null) {
      throw new ClassNotFoundException(name);
    }
    return defineClass(name, bytes, 0, bytes.length);
  }

  private static void run(ClassLoader loader, String className, String[] args) throws Throwable {
    Class<?> mainClass = Class.forName(className, true, loader);
    Method main = mainClass.getMethod("main", String[].class);
    if (!Modifier.isStatic(main.getModifiers())) {
      throw new NoSuchMethodException(className + ".main(String[]) is not static");
    }
    Thread.currentThread().setContextClassLoader(loader);
    try {
      main.invoke(null, (Object) args);
    } catch (InvocationTargetException e) {
      throw e.getCause();
    }
  }

  // ---- compiling ----

  private static final class CompileResult {
    final Map<String, byte[]> classes = new HashMap<>();
    final List<Path> sources = new ArrayList<>();
  }

  private static CompileResult compile(Path source, Path root) throws IOException {
    JavaCompiler compiler = ToolProvider.getSystemJavaCompiler();
    if (compiler == null) {
      System.err.println("No Java compiler is available in this runtime.");
      return null;
    }
    CompileResult result = new CompileResult();
    try (StandardJavaFileManager files = compiler.getStandardFileManager(null, null, null);
        MemoryFileManager memory = new MemoryFileManager(files, result)) {
      files.setLocation(StandardLocation.SOURCE_PATH, List.of(root.toFile()));
      PrintWriter errors = new PrintWriter(System.err, true);
      List<String> options = List.of("-implicit:class", "-Xlint:none", "-nowarn");
      boolean ok =
          compiler
              .getTask(errors, memory, null, options, null, files.getJavaFileObjects(source.toFile()))
              .call();
      errors.flush();
      return ok ? result : null;
    }
  }

  /** Keeps class files in memory and records which sources the compiler read. */
  private static final class MemoryFileManager extends ForwardingJavaFileManager<JavaFileManager> {
    private final CompileResult result;

    MemoryFileManager(JavaFileManager files, CompileResult result) {
      super(files);
      this.result = result;
    }

    @Override
    public JavaFileObject getJavaFileForOutput(
        Location location, String className, JavaFileObject.Kind kind, FileObject sibling) {
      if (sibling != null && sibling.toUri().getScheme().equals("file")) {
        Path path = Paths.get(sibling.toUri()).normalize();
        if (!result.sources.contains(path)) {
          result.sources.add(path);
        }
      }
      return new SimpleJavaFileObject(URI.create("mem:///" + className + ".class"), kind) {
        @Override
        public OutputStream openOutputStream() {
          return new ByteArrayOutputStream() {
            @Override
            public void close() {
              result.classes.put(className, toByteArray());
            }
          };
        }
      };
    }
  }

  // ---- the cache ----

  private static Path cacheRoot() {
    String xdg = System.getenv("XDG_CACHE_HOME");
    String localAppData = System.getenv("LOCALAPPDATA");
    Path base;
    if (xdg != null && !xdg.isEmpty()) {
      base = Paths.get(xdg);
    } else if (localAppData != null && !localAppData.isEmpty()) {
      base = Paths.get(localAppData);
    } else {
      base = Paths.get(System.getProperty("user.home"), ".cache");
    }
    return base.resolve("tovik").resolve("classes");
  }

  private static String runtimeVersion() {
    return System.getProperty("java.vm.vendor") + " " + System.getProperty("java.runtime.version");
  }

  /** The cached classes, or null when there are none or a recorded source has changed. */
  private static Map<String, byte[]> readCache(Path entry) {
    try {
      Path sources = entry.resolve(SOURCES_FILE);
      if (!Files.isRegularFile(sources)) {
        return null;
      }
      for (String line : Files.readAllLines(sources, StandardCharsets.UTF_8)) {
        int tab = line.indexOf('\t');
        Path source = Paths.get(line.substring(tab + 1));
        if (tab < 0 || !Files.isRegularFile(source)
            || !line.substring(0, tab).equals(hash(Files.readAllBytes(source)))) {
          return null;
        }
      }
      Map<String, byte[]> classes = new HashMap<>();
      try (var listing = Files.list(entry)) {
        for (Path file : (Iterable<Path>) listing::iterator) {
          String name = file.getFileName().toString();
          if (name.endsWith(".class")) {
            classes.put(name.substring(0, name.length() - 6), Files.readAllBytes(file));
          }
        }
      }
      return classes;
    } catch (IOException | RuntimeException e) {
      return null;
    }
  }

  /**
   * Writes the entry into a fresh directory and moves it into place, so that a reader never sees
   * half an entry. A cache that cannot be written only costs the next run a compile.
   */
  private static void writeCache(Path entry, CompileResult result) {
    try {
      Files.createDirectories(entry.getParent());
      Path fresh = Files.createTempDirectory(entry.getParent(), "new");
      for (Map.Entry<String, byte[]> compiled : result.classes.entrySet()) {
        Files.write(fresh.resolve(compiled.getKey() + ".class"), compiled.getValue());
      }
      Map<String, String> hashes = new TreeMap<>();
      for (Path source : result.sources) {
        hashes.put(source.toString(), hash(Files.readAllBytes(source)));
      }
      StringBuilder text = new StringBuilder();
      hashes.forEach((path, sum) -> text.append(sum).append('\t').append(path).append('\n'));
      Files.write(fresh.resolve(SOURCES_FILE), text.toString().getBytes(StandardCharsets.UTF_8));
      deleteTree(entry);
      Files.move(fresh, entry, StandardCopyOption.ATOMIC_MOVE);
    } catch (IOException | RuntimeException e) {
      // Leave the cache as it was.
    }
  }

  private static void deleteTree(Path dir) throws IOException {
    if (!Files.isDirectory(dir)) {
      return;
    }
    try (var listing = Files.list(dir)) {
      for (Path file : (Iterable<Path>) listing::iterator) {
        Files.delete(file);
      }
    }
    Files.delete(dir);
  }

  private static String hash(String text) {
    return hash(text.getBytes(StandardCharsets.UTF_8));
  }

  private static String hash(byte[] bytes) {
    try {
      StringBuilder hex = new StringBuilder();
      for (byte b : MessageDigest.getInstance("SHA-256").digest(bytes)) {
        hex.append(String.format("%02x", b));
      }
      return hex.toString();
    } catch (NoSuchAlgorithmException e) {
      throw new IllegalStateException(e);
    }
  }
}
