package com.quendle.tovik;

import com.sun.source.tree.ClassTree;
import com.sun.source.tree.CompilationUnitTree;
import com.sun.source.tree.Tree;
import com.sun.source.util.JavacTask;
import com.sun.source.util.TaskEvent;
import com.sun.source.util.TaskListener;
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintWriter;
import java.io.Writer;
import java.lang.module.Configuration;
import java.lang.module.ModuleDescriptor;
import java.lang.module.ModuleFinder;
import java.lang.module.ModuleReader;
import java.lang.module.ModuleReference;
import java.lang.reflect.Constructor;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URI;
import java.net.URISyntaxException;
import java.nio.ByteBuffer;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.FileTime;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.HashSet;
import java.util.IdentityHashMap;
import java.util.List;
import java.util.Map;
import java.util.Optional;
import java.util.Set;
import java.util.TreeMap;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import java.util.zip.CRC32;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipOutputStream;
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
 * of its package tree (or "."), then the program's own arguments. A file that java compiles alone
 * (a script named with --source, a package that does not match the file's directories) comes as
 * its path and an empty root: no other source is looked for, and a script's first line is blanked
 * when it begins with "#!".
 *
 * <p>The class path the compiler sees is the one the program runs with, less this class's own
 * archive; an archive on it that cannot be read is passed over with a warning, as the VM passes it
 * over. Options for the compiler come in the system property tovik.compiler.options.
 *
 * <p>The launcher looks up the per-user cache itself and runs a source compiled before as a class
 * file, without this class. On a miss it names the entry this compile is to write (system property
 * tovik.cache.entry), and the runtime and the key to record in it (tovik.cache.runtime,
 * tovik.cache.key): the classes in a fresh archive of the entry, then the record of every source
 * the compiler read with its size, times and hash, written to a temporary name and renamed into
 * place.
 */
public final class TovikClassLoader extends ClassLoader {
  /** The source file as the user named it, for the compiler's messages. */
  private static final String SOURCE_NAME_PROPERTY = "tovik.source.file";
  /** The cache entry to write, and the runtime it is for; no entry is written without them. */
  private static final String CACHE_ENTRY_PROPERTY = "tovik.cache.entry";
  private static final String CACHE_RUNTIME_PROPERTY = "tovik.cache.runtime";
  private static final String CACHE_KEY_PROPERTY = "tovik.cache.key";
  /** Options for the compiler, separated by blanks. */
  private static final String COMPILER_OPTIONS_PROPERTY = "tovik.compiler.options";
  private static final String CACHE_HEADER = "tovik source cache 2";
  private static final String MODULE_INFO = "module-info";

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
    boolean alone = args[1].isEmpty();
    Path root = alone ? null : Paths.get(args[1]).toAbsolutePath().normalize();
    Path source = alone
        ? Paths.get(args[0]).toAbsolutePath().normalize()
        : root.resolve(args[0].replace('.', '/') + ".java");
    String sourceName = takeProperty(SOURCE_NAME_PROPERTY);
    String cacheEntry = takeProperty(CACHE_ENTRY_PROPERTY);
    String runtime = takeProperty(CACHE_RUNTIME_PROPERTY);
    String key = takeProperty(CACHE_KEY_PROPERTY);
    String compilerOptions = takeProperty(COMPILER_OPTIONS_PROPERTY);

    List<String> options = words(compilerOptions);
    List<String> classPath = programClassPath();
    Compiled compiled = compile(source, sourceName == null ? source.toString() : sourceName, root,
        compilerClassPath(classPath), options);
    if (compiled.mainClass == null) {
      fail("no class declared in source file");
    }
    TovikClassLoader loader = new TovikClassLoader(compiled.classes, getSystemClassLoader());
    // The classes of a module run in it; the launcher runs what the cache holds on the class path,
    // so a module is compiled every time.
    boolean module = defineModule(loader, compiled);
    Method main = hasInstanceMains(options)
        ? findLaunchableMain(loader, compiled.mainClass)
        : findMain(loader, compiled.mainClass);
    Path archive = cacheEntry != null && runtime != null && key != null && !module
        ? writeCache(Paths.get(cacheEntry), runtime, key, compiled)
        : null;
    showClassPathOfACachedRun(archive, classPath);
    Thread.currentThread().setContextClassLoader(loader);
    run(Class.forName(compiled.mainClass, false, loader), main,
        Arrays.copyOfRange(args, 2, args.length));
  }

  /**
   * Defines the module the sources declare, as the multi-file source launcher does: in a layer of
   * its own, its classes defined by the loader, its packages open to this class, which calls main.
   * Returns false when the sources declare no module.
   */
  private static boolean defineModule(TovikClassLoader loader, Compiled compiled) {
    byte[] declaration = compiled.classes.get(MODULE_INFO);
    if (declaration == null) {
      return false;
    }
    if (compiled.mainClass.indexOf('.') < 0) {
      fail("unnamed package is not allowed in named modules");
    }
    Set<String> packages = new HashSet<>();
    for (String name : compiled.classes.keySet()) {
      int dot = name.lastIndexOf('.');
      if (dot > 0) {
        packages.add(name.substring(0, dot));
      }
    }
    ModuleDescriptor descriptor =
        ModuleDescriptor.read(ByteBuffer.wrap(declaration), () -> packages);
    ModuleReference reference = new ModuleReference(descriptor, null) {
      @Override
      public ModuleReader open() {
        return new ModuleReader() {
          @Override
          public Optional<URI> find(String name) {
            return Optional.empty();
          }

          @Override
          public Stream<String> list() {
            return Stream.empty();
          }

          @Override
          public void close() {}
        };
      }
    };
    ModuleFinder finder = new ModuleFinder() {
      @Override
      public Optional<ModuleReference> find(String name) {
        return descriptor.name().equals(name) ? Optional.of(reference) : Optional.empty();
      }

      @Override
      public Set<ModuleReference> findAll() {
        return Set.of(reference);
      }
    };
    ModuleLayer boot = ModuleLayer.boot();
    Configuration configuration =
        boot.configuration().resolve(finder, ModuleFinder.of(), Set.of(descriptor.name()));
    ModuleLayer.Controller controller =
        ModuleLayer.defineModules(configuration, List.of(boot), name -> loader);
    Module module = controller.layer().findModule(descriptor.name()).orElseThrow();
    for (String pkg : descriptor.packages()) {
      controller.addOpens(module, pkg, TovikClassLoader.class.getModule());
    }
    return true;
  }

  /** The class path the launcher gave the program, less this class's own archive. */
  private static List<String> programClassPath() throws URISyntaxException {
    Path own = Paths.get(
        TovikClassLoader.class.getProtectionDomain().getCodeSource().getLocation().toURI());
    List<String> entries = new ArrayList<>();
    for (String entry : System.getProperty("java.class.path").split(File.pathSeparator)) {
      if (!entry.isEmpty() && !Paths.get(entry).toAbsolutePath().equals(own)) {
        entries.add(entry);
      }
    }
    return entries;
  }

  /**
   * The class path less the archives that cannot be read, which would end the compile; the VM
   * passes them over, and so does the compiler, with a warning.
   */
  private static List<File> compilerClassPath(List<String> classPath) {
    List<File> entries = new ArrayList<>();
    for (String entry : classPath) {
      File file = new File(entry);
      if (file.isFile()) {
        try (ZipFile archive = new ZipFile(file)) {
          // readable
        } catch (IOException e) {
          System.err.println("Warning: " + file.getAbsolutePath() + " cannot be read as an archive ("
              + e.getMessage() + "); left off the compiler's class path");
          continue;
        }
      }
      entries.add(file);
    }
    return entries;
  }

  /** The program sees the class path a launch from the cache gives it: the archive just written first. */
  private static void showClassPathOfACachedRun(Path archive, List<String> classPath) {
    List<String> entries = new ArrayList<>();
    if (archive != null) {
      entries.add(archive.toString());
    }
    entries.addAll(classPath);
    System.setProperty("java.class.path", String.join(File.pathSeparator, entries));
  }

  private static List<String> words(String text) {
    List<String> words = new ArrayList<>();
    for (String word : (text == null ? "" : text).split(" ")) {
      if (!word.isEmpty()) {
        words.add(word);
      }
    }
    return words;
  }

  /** A property meant for this class alone: the program does not see it. */
  private static String takeProperty(String name) {
    String value = System.getProperty(name);
    System.clearProperty(name);
    return value;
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
      Method main = mainMethod(mainClass);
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

  /**
   * Whether the runtime launches the main methods of Java 25: static or instance, with or without
   * String[] (final in 25, a preview from 21).
   */
  private static boolean hasInstanceMains(List<String> compilerOptions) {
    int feature = Runtime.version().feature();
    return feature >= 25 || (feature >= 21 && compilerOptions.contains("--enable-preview"));
  }

  /**
   * The main method as the launcher of Java 25 selects it: main(String[]) of the class or a
   * superclass, else main(), of any access but private.
   */
  private static Method findLaunchableMain(ClassLoader loader, String className)
      throws Throwable {
    try {
      Class<?> mainClass = Class.forName(className, false, loader);
      Method main = launchableMain(mainClass, String[].class);
      if (main == null) {
        main = launchableMain(mainClass);
      }
      if (main == null) {
        fail("can't find main(String[]) or main() method in class: " + className);
      }
      main.setAccessible(true);
      return main;
    } catch (Throwable e) {
      throw withUserFramesOnly(e);
    }
  }

  private static Method launchableMain(Class<?> mainClass, Class<?>... parameters) {
    for (Class<?> type = mainClass; type != null; type = type.getSuperclass()) {
      try {
        Method main = type.getDeclaredMethod("main", parameters);
        if (!Modifier.isPrivate(main.getModifiers()) && main.getReturnType() == void.class) {
          return main;
        }
      } catch (NoSuchMethodException e) {
        // look in the superclass
      }
    }
    return null;
  }

  /**
   * The main method the class has, public or inherited first, else its own of any access; or null.
   */
  private static Method mainMethod(Class<?> mainClass) {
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
   * Calls main, on a new instance of the class when it is an instance method. What it throws, and what initialising its class throws, leaves with the user's
   * frames only, so that the VM prints it as it prints an exception from a class file's main.
   */
  private static void run(Class<?> mainClass, Method main, String[] args) throws Throwable {
    try {
      Object target = null;
      if (!Modifier.isStatic(main.getModifiers())) {
        Constructor<?> constructor = mainClass.getDeclaredConstructor();
        constructor.setAccessible(true);
        target = constructor.newInstance();
      }
      if (main.getParameterCount() == 0) {
        main.invoke(target);
      } else {
        main.invoke(target, (Object) args);
      }
    } catch (InvocationTargetException e) {
      throw withUserFramesOnly(e.getCause());
    } catch (Throwable e) {
      throw withUserFramesOnly(e);
    }
  }

  /** Cuts the loader's and the reflection's frames off the bottom of every trace of the chain. */
  private static Throwable withUserFramesOnly(Throwable thrown) {
    Set<Throwable> seen = Collections.newSetFromMap(new IdentityHashMap<>());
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

  /** One source as the compiler read it; steady when it did not change while being read. */
  private static final class SourceRead {
    final long size;
    final long time;
    final long changed;
    final String hash;
    final boolean steady;

    SourceRead(long size, long time, long changed, String hash, boolean steady) {
      this.size = size;
      this.time = time;
      this.changed = changed;
      this.hash = hash;
      this.steady = steady;
    }
  }

  /**
   * The file's change time (the inode's) in nanoseconds where the platform tells it, else 0, which
   * has the launcher compare the content on the first run from the cache and record it then.
   */
  static long changeTime(Path path) {
    try {
      return ((FileTime) Files.getAttribute(path, "unix:ctime")).to(TimeUnit.NANOSECONDS);
    } catch (IOException | RuntimeException e) {
      return 0;
    }
  }

  /** The classes of one compile, the class to launch, and the sources the compiler read. */
  private static final class Compiled {
    final Map<String, byte[]> classes = new HashMap<>();
    final Map<String, SourceRead> sources = new TreeMap<>();
    boolean onlyFiles = true;
    String mainClass;

    /** Records the file the compiler has just read, with what it was like before the read. */
    byte[] recordRead(Path path, BasicFileAttributes before, long changedBefore)
        throws IOException {
      byte[] bytes = Files.readAllBytes(path);
      BasicFileAttributes after = Files.readAttributes(path, BasicFileAttributes.class);
      long changed = changeTime(path);
      boolean steady = before.size() == after.size()
          && before.lastModifiedTime().equals(after.lastModifiedTime())
          && changedBefore == changed && bytes.length == after.size();
      long time = after.lastModifiedTime().to(TimeUnit.NANOSECONDS);
      sources.put(path.toString(),
          new SourceRead(bytes.length, time, changed, hash(bytes), steady));
      return bytes;
    }
  }

  /**
   * What today's java gives its compiler in source-file mode: the runtimes of the multi-file source
   * launcher (22 and later) warn of deprecated and unchecked use, the older ones leave a note.
   */
  private static List<String> launcherOptions() {
    List<String> options = new ArrayList<>(List.of("-proc:none", "-Xdiags:verbose"));
    if (Runtime.version().feature() >= 22) {
      options.addAll(List.of(
          "-Xlint:deprecation", "-Xlint:unchecked", "-Xlint:-options", "-XDsourceLauncher",
          "-XDsuppressNotes"));
    }
    return options;
  }

  /**
   * Compiles the source, or ends the program when the compiler reports errors. Without a root the
   * source is compiled alone.
   */
  private static Compiled compile(Path source, String sourceName, Path root, List<File> classPath,
      List<String> extraOptions) throws IOException {
    JavaCompiler compiler = ToolProvider.getSystemJavaCompiler();
    if (compiler == null) {
      fail("no Java compiler is available in this runtime");
    }
    Compiled result = new Compiled();
    try (StandardJavaFileManager files = compiler.getStandardFileManager(null, null, null);
         MemoryFileManager memory = new MemoryFileManager(files, result)) {
      files.setLocation(
          StandardLocation.SOURCE_PATH, root == null ? List.of() : List.of(root.toFile()));
      files.setLocation(StandardLocation.CLASS_PATH, classPath);
      JavaFileObject file = files.getJavaFileObjects(source.toFile()).iterator().next();
      boolean script = root == null && !source.getFileName().toString().endsWith(".java");
      if (root == null && !script) {
        refuseMisplacedPackage(compiler, file, source, sourceName);
      }
      JavaFileObject launched = new RecordedSource(file, result, sourceName, script);
      PrintWriter errors = new PrintWriter(System.err, true);
      List<String> options = new ArrayList<>(launcherOptions());
      options.add("-implicit:class");
      options.addAll(extraOptions);
      if (options.contains("--enable-preview") && !options.contains("--release")
          && !options.contains("--source")) {
        // The multi-file source launcher compiles a preview program for its own release; before
        // it, java asked for the release.
        if (Runtime.version().feature() < 22) {
          fail("--enable-preview must be used with --source");
        }
        options.addAll(List.of("--release", String.valueOf(Runtime.version().feature())));
      }
      int release = options.indexOf("--source") + 1;
      if (release > 0 && !isKnownRelease(options.get(release))) {
        fail("invalid value for --source option: " + options.get(release));
      }
      JavacTask task = null;
      try {
        task = (JavacTask) compiler.getTask(errors, memory, null, options, null, List.of(launched));
      } catch (IllegalArgumentException e) {
        // The compiler has said which option it refuses (a release too old for it, or one it has
        // no preview features for).
        errors.flush();
        fail("compilation failed");
      }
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
   * Whether --source names a release, as java checks it before it compiles: 1.2 to 1.10, or 5 up to
   * the runtime's own.
   */
  private static boolean isKnownRelease(String value) {
    boolean old = value.startsWith("1.");
    String number = old ? value.substring(2) : value;
    if (number.isEmpty() || number.length() > 3 || !number.chars().allMatch(Character::isDigit)) {
      return false;
    }
    int release = Integer.parseInt(number);
    return old ? release >= 2 && release <= 10
               : release >= 5 && release <= Runtime.version().feature();
  }

  /**
   * A source file whose every read is recorded. The launched file is named as the user named it,
   * and may declare a public class whose name is not the file's, which the JDK's source-file mode
   * allows.
   */
  private static final class RecordedSource extends ForwardingJavaFileObject<JavaFileObject> {
    private final Compiled result;
    private final String launchedName;
    private final boolean script;

    RecordedSource(JavaFileObject file, Compiled result, String launchedName) {
      this(file, result, launchedName, false);
    }

    /** A script's first line is blanked when it begins with "#!"; its line break stays. */
    RecordedSource(JavaFileObject file, Compiled result, String launchedName, boolean script) {
      super(file);
      this.result = result;
      this.launchedName = launchedName;
      this.script = script;
    }

    @Override
    public Kind getKind() {
      // A script is a source whatever its name.
      return launchedName != null ? Kind.SOURCE : super.getKind();
    }

    @Override
    public String getName() {
      return launchedName != null ? launchedName : super.getName();
    }

    @Override
    public boolean isNameCompatible(String simpleName, Kind kind) {
      // Any name but module-info's, which would have the file parsed as a module declaration.
      return launchedName != null
          ? kind == Kind.SOURCE && !simpleName.equals("module-info")
          : super.isNameCompatible(simpleName, kind);
    }

    @Override
    public CharSequence getCharContent(boolean ignoreEncodingErrors) throws IOException {
      if (!"file".equals(toUri().getScheme())) {
        result.onlyFiles = false;
        return super.getCharContent(ignoreEncodingErrors);
      }
      Path path = Paths.get(toUri()).toAbsolutePath().normalize();
      BasicFileAttributes before = Files.readAttributes(path, BasicFileAttributes.class);
      long changedBefore = changeTime(path);
      if (launchedName == null) {
        CharSequence text = super.getCharContent(ignoreEncodingErrors);
        result.recordRead(path, before, changedBefore);
        return text;
      }
      // java reads the launched file itself, in the default charset, a byte it cannot decode
      // replaced.
      byte[] bytes = result.recordRead(path, before, changedBefore);
      String text = new String(bytes, Charset.defaultCharset());
      return script ? withoutInterpreterLine(text) : text;
    }

    JavaFileObject original() {
      return fileObject;
    }
  }

  /** The text with its first line emptied when that line begins with "#!". */
  private static CharSequence withoutInterpreterLine(CharSequence text) {
    if (text.length() < 2 || text.charAt(0) != '#' || text.charAt(1) != '!') {
      return text;
    }
    for (int at = 0; at < text.length(); at++) {
      if (text.charAt(at) == '\n' || text.charAt(at) == '\r') {
        return text.subSequence(at, text.length());
      }
    }
    return "";
  }

  /**
   * The multi-file source launcher (22 and later) refuses a source file whose package does not
   * match the end of its path, which an older java compiles alone. A file that does not parse is
   * left to the compile, which says why.
   */
  private static void refuseMisplacedPackage(
      JavaCompiler compiler, JavaFileObject file, Path source, String sourceName)
      throws IOException {
    if (Runtime.version().feature() < 22) {
      return;
    }
    JavacTask task = (JavacTask) compiler.getTask(new PrintWriter(Writer.nullWriter()), null,
        diagnostic -> {}, List.of("-proc:none"), null, List.of(file));
    for (CompilationUnitTree unit : task.parse()) {
      Tree pkg = unit.getPackageName();
      if (pkg != null && !pathEndsWithPackage(source.getParent(), pkg.toString())) {
        fail("end of path to source file does not match its package name " + pkg + ": "
            + sourceName);
      }
    }
  }

  private static boolean pathEndsWithPackage(Path dir, String pkg) {
    String[] parts = pkg.split("\\.");
    for (int part = parts.length - 1; part >= 0; part--, dir = dir.getParent()) {
      if (dir == null || dir.getFileName() == null
          || !dir.getFileName().toString().equals(parts[part])) {
        return false;
      }
    }
    return true;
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

  /** Keeps class files in memory, and has the sources found on the source path recorded. */
  private static final class MemoryFileManager extends ForwardingJavaFileManager<JavaFileManager> {
    private final Compiled result;

    MemoryFileManager(JavaFileManager files, Compiled result) {
      super(files);
      this.result = result;
    }

    @Override
    public Iterable<JavaFileObject> list(Location location, String packageName,
        Set<JavaFileObject.Kind> kinds, boolean recurse) throws IOException {
      Iterable<JavaFileObject> found = super.list(location, packageName, kinds, recurse);
      if (location != StandardLocation.SOURCE_PATH) {
        return found;
      }
      List<JavaFileObject> recorded = new ArrayList<>();
      for (JavaFileObject file : found) {
        boolean source = file.getKind() == JavaFileObject.Kind.SOURCE;
        if (source && file.isNameCompatible(MODULE_INFO, JavaFileObject.Kind.SOURCE)
            && hidesModuleDeclaration(location)) {
          continue;
        }
        recorded.add(source ? new RecordedSource(file, result, null) : file);
      }
      return recorded;
    }

    /**
     * A module declaration at the root of the sources: the runtimes before the multi-file source
     * launcher (22) compile the source as if it were not there.
     */
    private static boolean hidesModuleDeclaration(Location location) {
      return location == StandardLocation.SOURCE_PATH && Runtime.version().feature() < 22;
    }

    @Override
    public JavaFileObject getJavaFileForInput(
        Location location, String className, JavaFileObject.Kind kind) throws IOException {
      if (className.equals(MODULE_INFO) && hidesModuleDeclaration(location)) {
        return null;
      }
      return super.getJavaFileForInput(location, className, kind);
    }

    @Override
    public Location getLocationForModule(Location location, JavaFileObject file)
        throws IOException {
      return super.getLocationForModule(location, (JavaFileObject) unwrapped(file));
    }

    @Override
    public boolean contains(Location location, FileObject file) throws IOException {
      return super.contains(location, unwrapped(file));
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
      return file instanceof RecordedSource ? ((RecordedSource) file).original() : file;
    }

    @Override
    public JavaFileObject getJavaFileForOutput(
        Location location, String className, JavaFileObject.Kind kind, FileObject sibling) {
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

  /**
   * Writes the entry in the layout the launcher reads: the classes into a fresh archive of the
   * entry, then the record into a temporary file renamed over the entry's record, so that a reader
   * sees the old record or the new one, never a part. Archives are never changed once written: a
   * program started from the old record keeps its classes. Nothing is written when a source changed
   * while the compiler read it. A cache that cannot be written only costs the next run a compile.
   * Returns the class archive of the entry written, else null.
   */
  private static Path writeCache(Path entry, String runtime, String key, Compiled compiled) {
    StringBuilder sources = new StringBuilder();
    for (Map.Entry<String, SourceRead> source : compiled.sources.entrySet()) {
      SourceRead read = source.getValue();
      if (!read.steady || source.getKey().indexOf('\n') >= 0) {
        return null;
      }
      sources.append(
          line("source", read.size, read.time, read.changed, read.hash, source.getKey()));
    }
    if (!compiled.onlyFiles || (runtime + key + compiled.mainClass).indexOf('\n') >= 0) {
      return null;
    }
    Path archive = null;
    Path record = null;
    try {
      Files.createDirectories(entry);
      archive = Files.createTempFile(entry, "classes-", ".jar");
      StringBuilder classes = new StringBuilder();
      try (ZipOutputStream out = new ZipOutputStream(Files.newOutputStream(archive))) {
        for (Map.Entry<String, byte[]> file : new TreeMap<>(compiled.classes).entrySet()) {
          String name = file.getKey().replace('.', '/') + ".class";
          out.putNextEntry(storedEntry(name, file.getValue()));
          out.write(file.getValue());
          out.closeEntry();
          classes.append(line("class", file.getValue().length, name));
        }
      }
      StringBuilder text = new StringBuilder(CACHE_HEADER).append('\n');
      text.append(line("runtime", runtime));
      text.append(line("key", key));
      text.append(line("main", compiled.mainClass));
      text.append(line("archive", Files.size(archive), archive.getFileName()));
      text.append(classes).append(sources);
      record = Files.createTempFile(entry, "entry", ".tmp");
      Files.write(record, text.toString().getBytes(StandardCharsets.UTF_8));
      Files.move(record, entry.resolve("entry"), StandardCopyOption.ATOMIC_MOVE,
          StandardCopyOption.REPLACE_EXISTING);
      return archive;
    } catch (IOException | RuntimeException e) {
      deleteQuietly(record);
      deleteQuietly(archive);
      return null;
    }
  }

  /** Stored, not deflated: the VM reads the classes without inflating them. */
  private static ZipEntry storedEntry(String name, byte[] bytes) {
    ZipEntry entry = new ZipEntry(name);
    CRC32 crc = new CRC32();
    crc.update(bytes);
    entry.setMethod(ZipEntry.STORED);
    entry.setSize(bytes.length);
    entry.setCompressedSize(bytes.length);
    entry.setCrc(crc.getValue());
    return entry;
  }

  /** One line of the record: its fields separated by tabs; only the last may hold a tab. */
  private static String line(Object... fields) {
    StringBuilder text = new StringBuilder();
    for (Object field : fields) {
      text.append(text.length() == 0 ? "" : "\t").append(field);
    }
    return text.append('\n').toString();
  }

  private static void deleteQuietly(Path file) {
    try {
      if (file != null) {
        Files.deleteIfExists(file);
      }
    } catch (IOException e) {
      // What is left is removed when the cache is pruned.
    }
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
