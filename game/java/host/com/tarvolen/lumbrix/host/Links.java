package com.tarvolen.lumbrix.host;

import java.awt.Desktop;
import java.io.IOException;
import java.net.URI;
import java.net.URISyntaxException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;

/**
 * Where the host opens pages: the desktop's browser. The one seam tests replace: with the
 * system property {@code lumbrix.host.links} naming a file, each address that would be opened
 * is appended to it as a line instead, and nothing is opened.
 */
public final class Links {
    public static final String RECORD_PROPERTY = "lumbrix.host.links";

    private Links() {}

    /** Whether this desktop can open a page (or the recorder is on). */
    public static boolean canOpen() {
        return record() != null || browser() != null;
    }

    /** Opens the address in the browser, off the calling thread; one log line either way. */
    public static void open(String address) {
        URI uri;
        try {
            uri = new URI(address);
        } catch (URISyntaxException e) {
            HostLog.line("not opening " + address + ": not an address (" + e.getReason() + ")");
            return;
        }
        Path record = record();
        if (record != null) {
            recordTo(record, uri.toString());
            return;
        }
        Desktop desktop = browser();
        if (desktop == null) {
            HostLog.line("no browser on this desktop; the page is " + uri);
            return;
        }
        HostLog.line("opening " + uri);
        // The desktop's browser may take its time to start; the game's threads do not wait.
        Thread opener = new Thread(() -> {
            try {
                desktop.browse(uri);
            } catch (IOException | RuntimeException e) {
                HostLog.problem("the browser cannot open " + uri + ": " + e.getMessage());
            }
        }, "lumbrix-browser");
        opener.setDaemon(true);
        opener.start();
    }

    private static synchronized void recordTo(Path record, String address) {
        HostLog.line("would open " + address);
        try {
            Files.writeString(record, address + "\n", StandardCharsets.UTF_8,
                    StandardOpenOption.CREATE, StandardOpenOption.APPEND);
        } catch (IOException e) {
            HostLog.problem("cannot record the address in " + record + ": " + e.getMessage());
        }
    }

    private static Path record() {
        String file = System.getProperty(RECORD_PROPERTY, "");
        return file.isEmpty() ? null : Path.of(file);
    }

    private static Desktop browser() {
        try {
            if (Desktop.isDesktopSupported()
                    && Desktop.getDesktop().isSupported(Desktop.Action.BROWSE)) {
                return Desktop.getDesktop();
            }
        } catch (RuntimeException e) {
            // a headless JVM, or a desktop without the service: no browser
        }
        return null;
    }
}
