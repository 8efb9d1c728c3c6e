package com.tarvolen.lumbrix.host;

import java.io.IOException;
import java.io.InputStream;
import java.io.StringReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.time.DateTimeException;
import java.time.LocalDate;
import java.time.format.DateTimeFormatter;
import java.util.Properties;

/**
 * The host's own settings, {@code host.properties} in the data folder beside the game's
 * store: the day this folder was first played in the Java window (written on that day), how
 * many days later the more-games button shows, the button's picture, and the address of a
 * promoted app's page. Anything in the file that does not fit is said in one line and
 * replaced by its default.
 */
public final class HostSettings {
    public static final String FILE_NAME = "host.properties";
    public static final String DEFAULT_APP_PAGE =
            "https://play.google.com/store/apps/details?id={package}";
    static final String PACKAGE = "{package}";
    private static final int LARGEST_FILE = 64 * 1024;
    private static final int LONGEST_DELAY_DAYS = 3650;
    private static final int LONGEST_ADDRESS = 1000;
    private static final DateTimeFormatter DAY = DateTimeFormatter.BASIC_ISO_DATE;

    private final Path file;
    private LocalDate firstLaunch; // null until known
    private int moreGamesAfterDays;
    private int packageType;
    private String appPage = DEFAULT_APP_PAGE;

    private HostSettings(Path file) {
        this.file = file;
    }

    /** The settings of the data folder as stored (defaults where nothing is). */
    public static HostSettings load(Path dataDir) {
        HostSettings s = new HostSettings(dataDir.resolve(FILE_NAME));
        Properties p = s.read();
        if (p != null) {
            s.take(p);
        }
        return s;
    }

    /**
     * The first day the more-games button shows, yyyymmdd: the first launch's day (today on
     * the first launch, which is written down then) plus the days the settings say.
     */
    public synchronized int openDay(LocalDate today) {
        if (firstLaunch == null) {
            firstLaunch = today;
            write();
        }
        return Integer.parseInt(firstLaunch.plusDays(moreGamesAfterDays).format(DAY));
    }

    /** The package type that picks the more-games button's picture. */
    public synchronized int packageType() {
        return packageType;
    }

    /** The page of a promoted app: the address pattern with its package name in place. */
    public synchronized String appPageOf(String packageName) {
        return appPage.replace(PACKAGE, packageName);
    }

    private Properties read() {
        if (!Files.exists(file, LinkOption.NOFOLLOW_LINKS)) {
            return null;
        }
        if (!Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS)) {
            HostLog.line(file + " is not a plain file; using the default host settings");
            return null;
        }
        byte[] bytes;
        try (InputStream in = Files.newInputStream(file, LinkOption.NOFOLLOW_LINKS)) {
            bytes = in.readNBytes(LARGEST_FILE + 1);
        } catch (IOException e) {
            HostLog.line("cannot read " + file + " (" + e.getMessage()
                    + "); using the default host settings");
            return null;
        }
        if (bytes.length > LARGEST_FILE) {
            HostLog.line(file + " is larger than " + LARGEST_FILE / 1024
                    + " KiB; using the default host settings");
            return null;
        }
        Properties p = new Properties();
        try {
            p.load(new StringReader(new String(bytes, StandardCharsets.UTF_8)));
        } catch (IOException | IllegalArgumentException e) {
            HostLog.line(file + " cannot be read as settings (" + e.getMessage()
                    + "); using the default host settings");
            return null;
        }
        return p;
    }

    private void take(Properties p) {
        String day = p.getProperty("firstLaunch");
        if (day != null) {
            try {
                LocalDate d = LocalDate.parse(day.trim(), DAY);
                if (d.getYear() < 2000 || d.getYear() > 9999) {
                    throw new DateTimeException("out of range");
                }
                firstLaunch = d;
            } catch (DateTimeException e) {
                HostLog.line(file + ": firstLaunch " + day + " is not a day (yyyymmdd); today "
                        + "counts as the first launch");
            }
        }
        moreGamesAfterDays = number(p, "moreGamesAfterDays", 0, LONGEST_DELAY_DAYS, 0);
        packageType = number(p, "packageType", Integer.MIN_VALUE, Integer.MAX_VALUE, 0);
        String page = p.getProperty("appPage");
        if (page != null) {
            page = page.trim();
            boolean fits = (page.startsWith("https://") || page.startsWith("http://"))
                    && page.contains(PACKAGE) && page.length() <= LONGEST_ADDRESS
                    && page.chars().noneMatch(c -> c <= ' ' || c == 0x7f);
            if (fits) {
                appPage = page;
            } else {
                HostLog.line(file + ": appPage must be an http(s) address of at most "
                        + LONGEST_ADDRESS + " characters holding " + PACKAGE
                        + "; using " + DEFAULT_APP_PAGE);
            }
        }
    }

    private int number(Properties p, String key, int least, int most, int fallback) {
        String text = p.getProperty(key);
        if (text == null) {
            return fallback;
        }
        try {
            long n = Long.parseLong(text.trim());
            if (n >= least && n <= most) {
                return (int) n;
            }
        } catch (NumberFormatException e) {
            // said below
        }
        HostLog.line(file + ": " + key + " " + text + " is not a whole number from " + least
                + " to " + most + "; using " + fallback);
        return fallback;
    }

    // Written whole to a new file that then takes the name, so a kill leaves the old or the
    // new settings, and a link at that name is replaced rather than followed.
    private void write() {
        String text = String.join("\n",
                "# The Java host's own settings; the game's progress is in settings.sqlite.",
                "# firstLaunch: the day (yyyymmdd) this folder was first played in the Java window",
                "# moreGamesAfterDays: days after the first launch until the more-games button shows",
                "# packageType: the button's picture: 1 \"games\", 2 \"more\" with a note, other "
                        + "values \"more\" with a pad",
                "# appPage: the page a promoted app opens; " + PACKAGE + " is its package name",
                "firstLaunch=" + firstLaunch.format(DAY),
                "moreGamesAfterDays=" + moreGamesAfterDays,
                "packageType=" + packageType,
                "appPage=" + appPage,
                "");
        Path temp = file.resolveSibling(FILE_NAME + ".new");
        try {
            // A fresh file (O_EXCL): a link left at the temporary name is removed, not followed.
            Files.deleteIfExists(temp);
            Files.write(temp, text.getBytes(StandardCharsets.UTF_8), StandardOpenOption.CREATE_NEW,
                    StandardOpenOption.WRITE);
            Files.move(temp, file, StandardCopyOption.REPLACE_EXISTING,
                    StandardCopyOption.ATOMIC_MOVE);
        } catch (IOException | RuntimeException e) {
            HostLog.line("cannot write " + file + " (" + e.getMessage()
                    + "); the first launch is not kept");
            try {
                Files.deleteIfExists(temp);
            } catch (IOException ignored) {
                // nothing more to do about a folder we cannot write
            }
        }
    }
}
