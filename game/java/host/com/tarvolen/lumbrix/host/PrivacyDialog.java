package com.tarvolen.lumbrix.host;

import java.awt.BorderLayout;
import java.awt.FlowLayout;
import java.awt.Frame;
import java.awt.event.KeyEvent;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import javax.swing.JButton;
import javax.swing.JComponent;
import javax.swing.JDialog;
import javax.swing.JEditorPane;
import javax.swing.JPanel;
import javax.swing.JScrollPane;
import javax.swing.KeyStroke;
import javax.swing.event.HyperlinkEvent;

/**
 * The privacy notice that ships with the game, shown in a dialog, with a button that opens
 * it in the desktop's browser where there is one. Links in it open in the browser too.
 */
final class PrivacyDialog {
    static final String TITLE = "Lumbrix: privacy notice";
    static final String OPEN = "Open in the browser";
    static final String CLOSE = "Close";
    private static final int LARGEST_NOTICE = 256 * 1024;

    private PrivacyDialog() {}

    /** Modal: returns when the player closes it. */
    static void show(Frame owner, Path notice) {
        JDialog dialog = new JDialog(owner, TITLE, true);
        dialog.setName("privacy-notice");
        JEditorPane text = new JEditorPane();
        text.setContentType("text/html");
        text.getDocument().putProperty("IgnoreCharsetDirective", Boolean.TRUE);
        text.setEditable(false);
        text.setText(read(notice));
        text.setCaretPosition(0);
        text.addHyperlinkListener(e -> {
            if (e.getEventType() == HyperlinkEvent.EventType.ACTIVATED && e.getURL() != null) {
                Links.open(e.getURL().toString());
            }
        });

        JButton open = new JButton(OPEN);
        open.setName("open-in-browser");
        open.setEnabled(Links.canOpen() && Files.isRegularFile(notice));
        open.setToolTipText(open.isEnabled() ? notice.toUri().toString()
                : "No browser on this desktop: the notice is " + notice);
        open.addActionListener(e -> Links.open(notice.toUri().toString()));
        JButton close = new JButton(CLOSE);
        close.setName("close-notice");
        close.addActionListener(e -> dialog.dispose());

        JPanel buttons = new JPanel(new FlowLayout(FlowLayout.RIGHT));
        buttons.add(open);
        buttons.add(close);
        dialog.getContentPane().add(new JScrollPane(text), BorderLayout.CENTER);
        dialog.getContentPane().add(buttons, BorderLayout.SOUTH);
        dialog.getRootPane().setDefaultButton(close);
        dialog.getRootPane().registerKeyboardAction(e -> dialog.dispose(),
                KeyStroke.getKeyStroke(KeyEvent.VK_ESCAPE, 0),
                JComponent.WHEN_IN_FOCUSED_WINDOW);
        dialog.setSize(640, 520);
        dialog.setLocationRelativeTo(owner);
        dialog.setVisible(true);
    }

    private static String read(Path notice) {
        try (InputStream in = Files.newInputStream(notice)) {
            byte[] bytes = in.readNBytes(LARGEST_NOTICE + 1);
            if (bytes.length <= LARGEST_NOTICE) {
                return new String(bytes, StandardCharsets.UTF_8);
            }
            HostLog.line("the privacy notice " + notice + " is larger than "
                    + LARGEST_NOTICE / 1024 + " KiB; not shown");
        } catch (IOException e) {
            HostLog.line("the privacy notice " + notice + " cannot be read: " + e.getMessage());
        }
        return "<html><body><p>The privacy notice is missing from this copy of the game.</p>"
                + "</body></html>";
    }
}
