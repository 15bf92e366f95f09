# Sourced by the whole-process benchmarks: make_big_app DIR JAR writes into
# DIR the sources of an application whose main class loads its 2,000 other
# classes at start, and builds them into the archive JAR (javac and jar of the
# PATH, for Java 17).
make_big_app() {
  local dir=$1 jar=$2
  mkdir -p "$dir/src/big" "$dir/classes"
  for i in $(seq -w 0 1999); do
    printf 'package big;\npublic class C%s { public static int v() { return 1; } }\n' "$i" \
      >"$dir/src/big/C$i.java"
  done
  cat >"$dir/src/big/Main.java" <<'JAVA'
package big;
public class Main {
  public static void main(String[] args) throws Exception {
    int loaded = 0;
    for (int i = 0; i < 2000; i++) {
      Class.forName(String.format("big.C%04d", i));
      loaded++;
    }
    System.out.println(loaded);
  }
}
JAVA
  javac --release 17 -d "$dir/classes" "$dir/src/big/"*.java
  jar --create --file "$jar" --main-class big.Main -C "$dir/classes" big
}
