package com.tarvolen.lumbrix.hosttest;

import com.tarvolen.lumbrix.host.ExitGuard;
import com.tarvolen.lumbrix.host.Host;
import com.tarvolen.lumbrix.host.HostSettings;
import com.tarvolen.lumbrix.host.Links;
import com.tarvolen.lumbrix.host.Options;
import com.tolvex.sdk.TolvexUtil;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.time.LocalDate;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

/**
 * The Java host's own answers, without a window and without the game: the pages it opens
 * (through the recording seam), what it keeps in host.properties and makes of a file that
 * does not fit, the exit dialog's switch, the command line.
 */
public final class HostUnitTest {
    private static final String STORE = "https://play.google.com/store/apps/details?id=";

    private final Path work;
    private final Path opened;

    private HostUnitTest(Path work) {
        this.work = work;
        this.opened = work.resolve("opened.txt");
        System.setProperty(Links.RECORD_PROPERTY, opened.toString());
    }

    public static void main(String[] args) throws Exception {
        Path work = Files.createTempDirectory("lumbrix-host-");
        try {
            HostUnitTest test = new HostUnitTest(work);
            test.appPages();
            test.firstLaunchAndSettings();
            test.settingsThatDoNotFit();
            exitDialogSwitch();
            commandLine();
        } finally {
            try (Stream<Path> paths = Files.walk(work)) {
                for (Path p : paths.sorted(Comparator.reverseOrder()).toList()) {
                    Files.deleteIfExists(p);
                }
            }
        }
        System.out.println("PASS host");
    }

    /** Only an Android package name opens a page; the promotion server's other words open nothing. */
    private void appPages() throws Exception {
        install(work.resolve("pages"));
        String longest = "a." + "b".repeat(253);
        for (String name : List.of("com.brightfold.pebblepuzzle", "a.b", "A_1.b_2.C3", longest)) {
            TolvexUtil.showApp(name);
            check(takeOpened().equals(List.of(STORE + name)), "the page of " + name);
        }
        for (String name : new String[] {null, "", "com", "com.", ".com.x", "com..x", "1com.x",
                "com.1x", "com.x y", "com.x/../y", "com.x?id=y", "com.ex\u0000ample",
                "com.exämple", "javascript:alert(1)", longest + "c"}) {
            TolvexUtil.showApp(name);
            check(takeOpened().isEmpty(), "nothing opened for " + name);
        }
    }

    /**
     * The first launch is the day the host was first asked, kept in host.properties; the days
     * until the button shows, the picture and the page's pattern come from there too.
     */
    private void firstLaunchAndSettings() throws Exception {
        Path data = work.resolve("settings");
        Files.createDirectories(data);
        LocalDate today = LocalDate.now();
        HostSettings first = HostSettings.load(data);
        check(first.openDay(today) == yyyymmdd(today), "the first launch is today");
        check(first.packageType() == 0, "the default picture");
        HostSettings later = HostSettings.load(data);
        check(later.openDay(today.plusDays(40)) == yyyymmdd(today), "the first launch is kept");

        Files.writeString(data.resolve(HostSettings.FILE_NAME), String.join("\n",
                "firstLaunch=20240301", "moreGamesAfterDays=3", "packageType=2",
                "appPage=https://apps.example.org/{package}/page"));
        install(data);
        check(TolvexUtil.getOpenday() == 20240304, "three days after the first launch");
        check(TolvexUtil.getPkgType() == 2, "the picture set");
        TolvexUtil.showApp("org.example.game");
        check(takeOpened().equals(List.of("https://apps.example.org/org.example.game/page")),
                "the page pattern set");
    }

    /** A host.properties that does not fit counts as the defaults; nothing is followed. */
    private void settingsThatDoNotFit() throws Exception {
        LocalDate today = LocalDate.of(2026, 5, 17);
        String[][] files = {
            {"firstLaunch=yesterday", "moreGamesAfterDays=-4", "packageType=x"},
            {"firstLaunch=99990231", "moreGamesAfterDays=99999", "packageType=3000000000"},
            {"appPage=javascript:alert('{package}')", "firstLaunch=1999"},
            {"appPage=https://example.org/no-package", "moreGamesAfterDays=2"},
            {"appPage=https://example.org/{package} x", "\u0000\u0001\\u12"},
        };
        for (String[] lines : files) {
            Path data = Files.createTempDirectory(work, "bad-");
            Files.writeString(data.resolve(HostSettings.FILE_NAME), String.join("\n", lines));
            HostSettings s = HostSettings.load(data);
            int shown = s.openDay(today);
            check(shown == 20260517 || shown == 20260519, "a day that fits: " + shown);
            check(s.packageType() == 0, "the default picture for " + List.of(lines));
            check(s.appPageOf("a.b").equals(STORE + "a.b"), "the default page");
        }
        Path huge = Files.createTempDirectory(work, "huge-");
        Files.writeString(huge.resolve(HostSettings.FILE_NAME),
                "packageType=2\n" + "#".repeat(100_000));
        check(HostSettings.load(huge).packageType() == 0, "a file too large is not read");

        // A link in the folder's place is not followed, and writing replaces the link itself.
        Path linked = Files.createTempDirectory(work, "link-");
        Path elsewhere = work.resolve("elsewhere.properties");
        Files.writeString(elsewhere, "packageType=2\n");
        Files.createSymbolicLink(linked.resolve(HostSettings.FILE_NAME), elsewhere);
        HostSettings s = HostSettings.load(linked);
        check(s.packageType() == 0, "the link's target is not read");
        s.openDay(today);
        check(Files.readString(elsewhere).equals("packageType=2\n"), "the target is untouched");
        check(!Files.isSymbolicLink(linked.resolve(HostSettings.FILE_NAME)),
                "the settings are a file of their own now");
    }

    /**
     * disableExitDialog(1) before the more-games dialog: the exit request that comes with the
     * back key that closes it (in the same engine call) is let go; later ones are not.
     */
    private static void exitDialogSwitch() {
        ExitGuard guard = new ExitGuard();
        check(!guard.exitDialogDisabled(), "asked by default");
        guard.disableExitDialog(1);
        guard.adCode(1001);
        guard.engineCallDone();
        check(guard.exitDialogDisabled(), "while the dialog is open");
        guard.adCode(1002); // the back key closes the dialog...
        check(guard.exitDialogDisabled(), "...and the same key's exit request is let go");
        guard.engineCallDone();
        check(!guard.exitDialogDisabled(), "the next back key asks again");
        guard.disableExitDialog(1);
        guard.disableExitDialog(0);
        check(!guard.exitDialogDisabled(), "0 switches it back at once");
        guard.adCode(1002);
        guard.engineCallDone();
        check(!guard.exitDialogDisabled(), "a close without the switch changes nothing");
    }

    private static void commandLine() throws Exception {
        Options o = Options.parse(new String[] {"--size", "1280x720", "--level", "59",
                "--autoplay", "--surface", "pixels", "--data-dir", "/tmp/x/../y"}, "/assets");
        check(o.width == 1280 && o.height == 720 && o.level == 59 && o.autoplay
                && !o.windowSurface && o.dataDir.equals(Path.of("/tmp/y"))
                && o.assets.equals(Path.of("/assets")), "the options taken");
        check(Options.parse(new String[0], null).dataDir.endsWith(Path.of("lumbrix")),
                "the desktop game's data folder by default");
        for (String[] bad : new String[][] {{"--size", "0x10"}, {"--size", "20000x10"},
                {"--size", "wide"}, {"--level", "60"}, {"--level"}, {"--surface", "gl"},
                {"--data-dir", ""}, {"--frobnicate"}}) {
            try {
                Options.parse(bad, null);
                throw new AssertionError("accepted: " + List.of(bad));
            } catch (Options.BadOption expected) {
                check(!expected.getMessage().isEmpty(), "says why");
            }
        }
    }

    // --- helpers ---

    private static void install(Path data) throws Exception {
        Files.createDirectories(data);
        Host.install(new Host(Options.parse(new String[] {"--data-dir", data.toString(),
                "--assets", data.toString()}, null)));
    }

    private List<String> takeOpened() throws IOException {
        try {
            List<String> lines = Files.readAllLines(opened, StandardCharsets.UTF_8);
            Files.delete(opened);
            return lines;
        } catch (NoSuchFileException e) {
            return List.of();
        }
    }

    private static int yyyymmdd(LocalDate day) {
        return day.getYear() * 10000 + day.getMonthValue() * 100 + day.getDayOfMonth();
    }

    private static void check(boolean ok, String what) {
        if (!ok) {
            throw new AssertionError(what);
        }
    }
}
