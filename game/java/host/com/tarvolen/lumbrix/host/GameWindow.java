package com.tarvolen.lumbrix.host;

import java.awt.BorderLayout;
import java.awt.Dimension;
import java.awt.Image;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.io.IOException;
import java.nio.file.Path;
import javax.imageio.ImageIO;
import javax.swing.JDialog;
import javax.swing.JFrame;
import javax.swing.JOptionPane;
import javax.swing.WindowConstants;

/**
 * The window: the game's canvas, its title and icon, and the host's dialogs. UI thread only.
 * Minimising is the activity going to the background, restoring its return; closing the
 * window ends the program once the engine has stopped and written the settings.
 */
final class GameWindow {
    static final String TITLE = "Lumbrix";
    static final String LEAVE = "Leave";
    static final String STAY = "Stay";
    private static final Dimension SMALLEST = new Dimension(320, 180);

    private final Host host;
    private final JFrame frame = new JFrame(TITLE);
    private final GameCanvas canvas;
    private boolean asking; // the exit confirmation is up
    private boolean showingNotice;

    GameWindow(Host host) {
        this.host = host;
        canvas = new GameCanvas(host.options.width, host.options.height);
        frame.setName("lumbrix");
        frame.setDefaultCloseOperation(WindowConstants.DO_NOTHING_ON_CLOSE);
        frame.getContentPane().setLayout(new BorderLayout());
        frame.getContentPane().add(canvas, BorderLayout.CENTER);
        Image icon = icon(host.options.assets.resolve("icon").resolve("lumbrix.png"));
        if (icon != null) {
            frame.setIconImage(icon);
        }
        frame.addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent e) {
                HostLog.line("the window is closed: the game ends");
                host.leave(0);
            }

            @Override
            public void windowIconified(WindowEvent e) {
                host.toBackground();
            }

            @Override
            public void windowDeiconified(WindowEvent e) {
                host.toForeground();
            }

            @Override
            public void windowActivated(WindowEvent e) {
                canvas.requestFocusInWindow();
            }
        });
        frame.pack();
        frame.setMinimumSize(SMALLEST);
        frame.setLocationRelativeTo(null);
        frame.setVisible(true);
        canvas.requestFocusInWindow();
    }

    GameCanvas canvas() {
        return canvas;
    }

    void dispose() {
        frame.dispose();
    }

    /** "Leave Lumbrix?": leaving ends the program (exit code 0), staying goes on. */
    void askToLeave() {
        if (asking) {
            return;
        }
        asking = true;
        HostLog.line("asking \"Leave Lumbrix?\"");
        Object[] choices = {LEAVE, STAY};
        JOptionPane pane = new JOptionPane("Leave Lumbrix?", JOptionPane.QUESTION_MESSAGE,
                JOptionPane.YES_NO_OPTION, null, choices, LEAVE);
        JDialog dialog = pane.createDialog(frame, TITLE);
        dialog.setName("leave-lumbrix");
        dialog.setVisible(true); // modal: returns once answered or closed
        dialog.dispose();
        asking = false;
        canvas.requestFocusInWindow(); // the keys are the game's again
        if (LEAVE.equals(pane.getValue())) {
            HostLog.line("the player leaves");
            host.leave(0);
        } else {
            HostLog.line("the player stays");
        }
    }

    void showPrivacy() {
        if (showingNotice) {
            return;
        }
        showingNotice = true;
        HostLog.line("showing the privacy notice");
        PrivacyDialog.show(frame, host.privacyNotice());
        showingNotice = false;
        canvas.requestFocusInWindow();
    }

    void sayCannotStart(String problem) {
        JOptionPane.showMessageDialog(frame, "Lumbrix cannot start.\n\n" + problem, TITLE,
                JOptionPane.ERROR_MESSAGE);
    }

    private static Image icon(Path file) {
        try {
            return ImageIO.read(file.toFile());
        } catch (IOException | RuntimeException e) {
            HostLog.line("the window's icon " + file + " cannot be read: " + e.getMessage());
            return null;
        }
    }
}
