package com.quendle.tovik;

import com.sun.source.tree.ClassTree;
import com.sun.source.tree.CompilationUnitTree;
import com.sun.source.tree.Tree;
import com.sun.source.util.JavacTask;
import com.sun.source.util.TaskEvent;
import com.sun.source.util.TaskListener;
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
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import javax.tools.FileObject;
import javax.tools.ForwardingJavaFileManager;
import javax.tools.ForwardingJavaFileObject;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileManager;
import javax.tools.JavaFileObject;
import javax.tools.SimpleJavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.StandardLocation;
import javax.tools.ToolProvider;

/**
 * Runs a Java source file: compiles it in memory (other sources under its root are found on the
 * source path), caches the classes per user, and calls the main method of the first class the file
 * declares, as the JDK's source-file mode does.
 *
 * <p>Arguments: the dotted name the file's path gives (package and file name), the root directory
 * of its package tree (or "."), then the program's own arguments.
 *
 * <p>The cache is keyed by that name, the root and the runtime version; an entry also records
 * every source the compiler read with its hash, and is used only while all of them are unchanged.
 * A cache hit never loads the compiler.
 */
public final class TovikClassLoader extends ClassLoader {
  private static final String SOURCES_FILE = "sources";
  private static final String MAIN_FILE = "main";
  /** The source file as the user named it, for the compiler's messages. */
  private static final String SOURCE_NAME_PROPERTY = "tovik.source.file";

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
    String fileClassName = args[0];
    Path root = Paths.get(args[1]).toAbsolutePath().normalize();
    Path source = root.resolve(fileClassName.replace('.', '/') + ".java");
    String sourceName = System.getProperty(SOURCE_NAME_PROPERTY, source.toString());
    System.clearProperty(SOURCE_NAME_PROPERTY);
    Path cacheEntry =
        cacheRoot().resolve(hash(fileClassName + "\n" + root + "\n" + runtimeVersion()));

    Compiled compiled = readCache(cacheEntry);
    boolean fresh = compiled == null;
    if (fresh) {
      compiled = compile(source, sourceName, root);
    }
    if (compiled.mainClass == null) {
      fail("no class declared in source file");
    }
    TovikClassLoader loader = new TovikClassLoader(compiled.classes, getSystemClassLoader());
    Method main = findMain(loader, compiled.mainClass);
    if (fresh) {
      writeCache(cacheEntry, compiled);
    }
    Thread.currentThread().setContextClassLoader(loader);
    run(main, Arrays.copyOfRange(args, 2, args.length));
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

  /** Says what is wrong as the JDK's source launcher says it, and ends the program. */
  private static void fail(String message) {
    System.err.println("error: " + message);
    System.exit(1);
  }

  private static Method findMain(ClassLoader loader, String className) throws Throwable {
    try {
      Class<?> mainClass = Class.forName(className, false, loader);
      Method main = publicMain(mainClass);
      if (main == null) {
        fail("can't find main(String[]) method in class: " + className);
      }
      if (!Modifier.isStatic(main.getModifiers()) || !Modifier.isPublic(main.getModifiers())) {
        fail("'main' method is not declared 'public static'");
      }
      // A class without the public modifier may be launched, as from a class file.
      main.setAccessible(true);
      return main;
    } catch (Throwable e) {
      throw withUserFramesOnly(e);
    }
  }

  /** The class's public main, else its own main of any access, else null. */
  private static Method publicMain(Class<?> mainClass) {
    try {
      return mainClass.getMethod("main", String[].class);
    } catch (NoSuchMethodException e) {
      try {
        return mainClass.getDeclaredMethod("main", String[].class);
      } catch (NoSuchMethodException none) {
        return null;
      }
    }
  }

  /**
   * Calls main. What it throws, and what initialising its class throws, leaves with the user's
   * frames only, so that the VM prints it as it prints an exception from a class file's main.
   */
  private static void run(Method main, String[] args) throws Throwable {
    try {
      main.invoke(null, (Object) args);
    } catch (InvocationTargetException e) {
      throw withUserFramesOnly(e.getCause());
    } catch (Throwable e) {
      throw withUserFramesOnly(e);
    }
  }

  /** Cuts the loader's and the reflection's frames off the bottom of every trace of the chain. */
  private static Throwable withUserFramesOnly(Throwable thrown) {
    Set<Throwable> seen = java.util.Collections.newSetFromMap(new IdentityHashMap<>());
    List<Throwable> pending = new ArrayList<>(List.of(thrown));
    while (!pending.isEmpty()) {
      Throwable next = pending.remove(pending.size() - 1);
      if (next == null || !seen.add(next)) {
        continue;
      }
      StackTraceElement[] trace = next.getStackTrace();
      int end = trace.length;
      while (end > 0 && isLaunchFrame(trace[end - 1])) {
        end--;
      }
      next.setStackTrace(Arrays.copyOf(trace, end));
      pending.add(next.getCause());
      pending.addAll(Arrays.asList(next.getSuppressed()));
    }
    return thrown;
  }

  private static boolean isLaunchFrame(StackTraceElement frame) {
    String owner = frame.getClassName();
    return owner.startsWith(TovikClassLoader.class.getName())
        || owner.startsWith("jdk.internal.reflect.") || owner.equals("java.lang.reflect.Method")
        || owner.equals("java.lang.Class");
  }

  // ---- compiling ----

  /** The classes of one compile, the class to launch, and the sources the compiler read. */
  private static final class Compiled {
    final Map<String, byte[]> classes = new HashMap<>();
    final List<Path> sources = new ArrayList<>();
    String mainClass;
  }

  /** Compiles the source, or ends the program when the compiler reports errors. */
  private static Compiled compile(Path source, String sourceName, Path root) throws IOException {
    JavaCompiler compiler = ToolProvider.getSystemJavaCompiler();
    if (compiler == null) {
      fail("no Java compiler is available in this runtime");
    }
    Compiled result = new Compiled();
    try (StandardJavaFileManager files = compiler.getStandardFileManager(null, null, null);
         MemoryFileManager memory = new MemoryFileManager(files, result)) {
      files.setLocation(StandardLocation.SOURCE_PATH, List.of(root.toFile()));
      JavaFileObject launched =
          new AnyNameSource(files.getJavaFileObjects(source.toFile()), sourceName);
      PrintWriter errors = new PrintWriter(System.err, true);
      List<String> options = List.of("-implicit:class", "-proc:none", "-Xlint:none", "-nowarn");
      JavacTask task =
          (JavacTask) compiler.getTask(errors, memory, null, options, null, List.of(launched));
      task.addTaskListener(new FirstClassFinder(launched, result));
      boolean ok = task.call();
      errors.flush();
      if (!ok) {
        fail("compilation failed");
      }
      return result;
    }
  }

  /**
   * The launched file, named as the user named it: it may declare a public class whose name is not
   * the file's, which the JDK's source-file mode allows.
   */
  private static final class AnyNameSource extends ForwardingJavaFileObject<JavaFileObject> {
    private final String name;

    AnyNameSource(Iterable<? extends JavaFileObject> file, String name) {
      super(file.iterator().next());
      this.name = name;
    }

    @Override
    public String getName() {
      return name;
    }

    @Override
    public boolean isNameCompatible(String simpleName, Kind kind) {
      return kind == Kind.SOURCE;
    }

    JavaFileObject original() {
      return fileObject;
    }
  }

  /** Takes the class to launch from the launched file: the first class it declares. */
  private static final class FirstClassFinder implements TaskListener {
    private final JavaFileObject launched;
    private final Compiled result;

    FirstClassFinder(JavaFileObject launched, Compiled result) {
      this.launched = launched;
      this.result = result;
    }

    @Override
    public void finished(TaskEvent event) {
      if (event.getKind() != TaskEvent.Kind.PARSE
          || !event.getSourceFile().toUri().equals(launched.toUri())) {
        return;
      }
      CompilationUnitTree unit = event.getCompilationUnit();
      for (Tree declaration : unit.getTypeDecls()) {
        if (declaration instanceof ClassTree) {
          String name = ((ClassTree) declaration).getSimpleName().toString();
          Tree pkg = unit.getPackageName();
          result.mainClass = pkg == null ? name : pkg + "." + name;
          return;
        }
      }
    }
  }

  /** Keeps class files in memory and records which sources the compiler read. */
  private static final class MemoryFileManager extends ForwardingJavaFileManager<JavaFileManager> {
    private final Compiled result;

    MemoryFileManager(JavaFileManager files, Compiled result) {
      super(files);
      this.result = result;
    }

    @Override
    public String inferBinaryName(Location location, JavaFileObject file) {
      return super.inferBinaryName(location, (JavaFileObject) unwrapped(file));
    }

    @Override
    public boolean isSameFile(FileObject a, FileObject b) {
      return super.isSameFile(unwrapped(a), unwrapped(b));
    }

    private static FileObject unwrapped(FileObject file) {
      return file instanceof AnyNameSource ? ((AnyNameSource) file).original() : file;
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
  private static Compiled readCache(Path entry) {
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
      Compiled cached = new Compiled();
      cached.mainClass =
          new String(Files.readAllBytes(entry.resolve(MAIN_FILE)), StandardCharsets.UTF_8);
      try (var listing = Files.list(entry)) {
        for (Path file : (Iterable<Path>) listing::iterator) {
          String name = file.getFileName().toString();
          if (name.endsWith(".class")) {
            cached.classes.put(name.substring(0, name.length() - 6), Files.readAllBytes(file));
          }
        }
      }
      return cached;
    } catch (IOException | RuntimeException e) {
      return null;
    }
  }

  /**
   * Writes the entry into a fresh directory and moves it into place, so that a reader never sees
   * half an entry. A cache that cannot be written only costs the next run a compile.
   */
  private static void writeCache(Path entry, Compiled result) {
    try {
      Files.createDirectories(entry.getParent());
      Path fresh = Files.createTempDirectory(entry.getParent(), "new");
      for (Map.Entry<String, byte[]> compiled : result.classes.entrySet()) {
        Files.write(fresh.resolve(compiled.getKey() + ".class"), compiled.getValue());
      }
      Files.write(fresh.resolve(MAIN_FILE), result.mainClass.getBytes(StandardCharsets.UTF_8));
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
