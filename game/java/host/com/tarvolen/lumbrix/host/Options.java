package com.tarvolen.lumbrix.host;

import java.nio.file.Path;
import java.util.Locale;

/** The Java window's command line. */
public final class Options {
    public static final String USAGE = String.join("\n",
            "Usage: scripts/run-java.sh [OPTION]...",
            "Lumbrix in a Java window: the game's native library hosted as a phone's activity",
            "hosts it. The mouse is your finger, Escape is the back key; minimising the window",
            "pauses the game and its music.",
            "",
            "  --assets DIR          the game's assets (default: the repository's assets/, which",
            "                        scripts/run-java.sh names)",
            "  --data-dir DIR        progress, settings, downloaded icons and the log (default:",
            "                        the desktop game's, $XDG_DATA_HOME/lumbrix or",
            "                        ~/.local/share/lumbrix; one game at a time on a folder)",
            "  --size WxH            the game's area in pixels (default 960x540)",
            "  --level N             start the battle of level N (0 to 59), not the home screen",
            "  --autoplay            a bot plays your side",
            "  --surface window|pixels  how frames reach the screen: the engine draws into",
            "                        the window itself (the default, where it can), or fills",
            "                        a pixel buffer the window shows",
            "  --frame-log FILE      one line per frame: wall clock and process CPU in ns,",
            "                        whether a frame was shown (tools/bench/window_bench.py)",
            "  --help                print this list and exit",
            "");

    public static final int LARGEST_SIDE = 16384;
    public static final int LAST_LEVEL = 59;

    public Path assets;
    public Path dataDir;
    public int width = 960;
    public int height = 540;
    public int level = -1;
    public boolean autoplay;
    public boolean windowSurface = true;
    public Path frameLog;
    public boolean help;

    /** Thrown for a command line that cannot be followed; the message says why. */
    public static final class BadOption extends Exception {
        private static final long serialVersionUID = 1L;

        BadOption(String why) {
            super(why);
        }
    }

    /**
     * Reads the arguments; {@code defaultAssets} (may be null) and the environment fill what
     * they leave out.
     */
    public static Options parse(String[] args, String defaultAssets) throws BadOption {
        Options o = new Options();
        for (int i = 0; i < args.length; ++i) {
            String arg = args[i];
            switch (arg) {
                case "--help", "-h" -> o.help = true;
                case "--autoplay" -> o.autoplay = true;
                case "--assets" -> o.assets = path(arg, value(args, ++i, arg));
                case "--data-dir" -> o.dataDir = path(arg, value(args, ++i, arg));
                case "--frame-log" -> o.frameLog = path(arg, value(args, ++i, arg));
                case "--size" -> o.size(value(args, ++i, arg));
                case "--level" -> o.level = level(value(args, ++i, arg));
                case "--surface" -> o.windowSurface = surface(value(args, ++i, arg));
                default -> throw new BadOption("unknown option " + arg);
            }
        }
        if (o.assets == null && defaultAssets != null && !defaultAssets.isEmpty()) {
            o.assets = path("lumbrix.assets", defaultAssets);
        }
        if (o.dataDir == null) {
            o.dataDir = defaultDataFolder();
        }
        return o;
    }

    /** The desktop game's data folder: $XDG_DATA_HOME/lumbrix, else ~/.local/share/lumbrix. */
    public static Path defaultDataFolder() {
        String xdg = System.getenv("XDG_DATA_HOME");
        if (xdg != null && !xdg.isEmpty() && Path.of(xdg).isAbsolute()) {
            return Path.of(xdg, "lumbrix");
        }
        return Path.of(System.getProperty("user.home"), ".local", "share", "lumbrix");
    }

    private static String value(String[] args, int at, String option) throws BadOption {
        if (at >= args.length) {
            throw new BadOption(option + " needs a value");
        }
        return args[at];
    }

    private static Path path(String option, String text) throws BadOption {
        if (text.isEmpty() || text.indexOf('\0') >= 0) {
            throw new BadOption(option + " needs a file name");
        }
        try {
            return Path.of(text).toAbsolutePath().normalize();
        } catch (RuntimeException e) {
            throw new BadOption(option + ": " + e.getMessage());
        }
    }

    private void size(String text) throws BadOption {
        String[] parts = text.toLowerCase(Locale.ROOT).split("x", -1);
        try {
            if (parts.length == 2) {
                int w = Integer.parseInt(parts[0]);
                int h = Integer.parseInt(parts[1]);
                if (w > 0 && h > 0 && w <= LARGEST_SIDE && h <= LARGEST_SIDE) {
                    width = w;
                    height = h;
                    return;
                }
            }
        } catch (NumberFormatException e) {
            // said below
        }
        throw new BadOption("--size needs WIDTHxHEIGHT in pixels, 1 to " + LARGEST_SIDE
                + " each, e.g. 1280x720");
    }

    private static boolean surface(String text) throws BadOption {
        return switch (text) {
            case "window" -> true;
            case "pixels" -> false;
            default -> throw new BadOption("--surface takes window or pixels");
        };
    }

    private static int level(String text) throws BadOption {
        try {
            int n = Integer.parseInt(text);
            if (n >= 0 && n <= LAST_LEVEL) {
                return n;
            }
        } catch (NumberFormatException e) {
            // said below
        }
        throw new BadOption("--level needs a level number from 0 to " + LAST_LEVEL);
    }
}
