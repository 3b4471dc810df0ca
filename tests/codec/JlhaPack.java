// Packs files with the jLHA library, for the methods its command line does not offer:
//   java JlhaPack ARCHIVE METHOD LEVEL FILE...
import java.io.FileOutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;

import jp.gr.java_conf.dangan.util.lha.LhaHeader;
import jp.gr.java_conf.dangan.util.lha.LhaOutputStream;

public class JlhaPack {
  public static void main(String[] args) throws Exception {
    try (LhaOutputStream out = new LhaOutputStream(new FileOutputStream(args[0]))) {
      for (int i = 3; i < args.length; ++i) {
        Path file = Paths.get(args[i]);
        LhaHeader h = new LhaHeader(file.getFileName().toString());
        h.setCompressMethod(args[1]);
        h.setHeaderLevel(Integer.parseInt(args[2]));
        out.putNextEntry(h);
        out.write(Files.readAllBytes(file));
        out.closeEntry();
      }
    }
  }
}
