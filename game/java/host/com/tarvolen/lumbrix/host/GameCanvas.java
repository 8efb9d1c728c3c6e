package com.tarvolen.lumbrix.host;

import com.tarvolen.lumbrix.engine.EngineBridge;
import java.awt.Canvas;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.Graphics;
import java.awt.Toolkit;
import java.awt.event.ComponentAdapter;
import java.awt.event.ComponentEvent;
import java.awt.event.KeyAdapter;
import java.awt.event.KeyEvent;
import java.awt.event.MouseAdapter;
import java.awt.event.MouseEvent;
import java.awt.image.BufferedImage;
import java.awt.image.DataBufferInt;

/**
 * The game's surface. The engine draws into the canvas's own native window itself, as into
 * its desktop window (handed over through JAWT): after each frame, only what changed. Where
 * that cannot be, it fills a pixel buffer whose changed rectangles the engine's thread then
 * draws onto the canvas. Either way the UI thread only answers exposes: with the window
 * handed over it asks the engine for a whole frame, otherwise it paints the buffer again.
 *
 * <p>Input is the UI thread's, as on a phone: the left mouse button is the finger, Escape is
 * the back key (on its release, as Android's back). Both go to the engine from this thread,
 * which queues them for its own.
 */
final class GameCanvas extends Canvas {
    private static final long serialVersionUID = 1L;
    private static final int MOST_RECTANGLES = 64;

    // The engine's thread's: the surface and where the last frame changed it. The UI thread
    // paints from the same picture, under the same lock.
    private transient BufferedImage image;
    private transient int[] pixels;
    private final int[] rects = new int[MOST_RECTANGLES * 4];
    private volatile int surfaceWidth;
    private volatile int surfaceHeight;

    private volatile boolean inWindow; // the engine draws into the canvas's native window
    private volatile boolean wholeWanted;
    private boolean fingerDown; // UI thread
    private boolean escapeDown;

    GameCanvas(int width, int height) {
        surfaceWidth = width;
        surfaceHeight = height;
        setPreferredSize(new Dimension(width, height));
        setBackground(Color.BLACK);
        setFocusable(true);
        addComponentListener(new ComponentAdapter() {
            @Override
            public void componentResized(ComponentEvent e) {
                surfaceWidth = Math.max(1, getWidth());
                surfaceHeight = Math.max(1, getHeight());
            }
        });
        MouseAdapter finger = new MouseAdapter() {
            @Override
            public void mousePressed(MouseEvent e) {
                if (e.getButton() == MouseEvent.BUTTON1 && !fingerDown) {
                    fingerDown = true;
                    EngineBridge.nativeTouch(EngineBridge.TOUCH_DOWN, e.getX(), e.getY());
                }
            }

            @Override
            public void mouseDragged(MouseEvent e) {
                if (fingerDown) {
                    EngineBridge.nativeTouch(EngineBridge.TOUCH_MOVE, e.getX(), e.getY());
                }
            }

            @Override
            public void mouseReleased(MouseEvent e) {
                if (e.getButton() == MouseEvent.BUTTON1 && fingerDown) {
                    fingerDown = false;
                    EngineBridge.nativeTouch(EngineBridge.TOUCH_UP, e.getX(), e.getY());
                }
            }
        };
        addMouseListener(finger);
        addMouseMotionListener(finger);
        addKeyListener(new KeyAdapter() {
            @Override
            public void keyPressed(KeyEvent e) {
                if (e.getKeyCode() == KeyEvent.VK_ESCAPE) {
                    escapeDown = true;
                }
            }

            // A release whose press went elsewhere (the key that closed a dialog) is not ours.
            @Override
            public void keyReleased(KeyEvent e) {
                if (e.getKeyCode() == KeyEvent.VK_ESCAPE && escapeDown) {
                    escapeDown = false;
                    EngineBridge.nativeKeyBack();
                }
            }
        });
    }

    /** The finger leaves with the window (minimised): the touch is cancelled, as on a phone. */
    void liftFinger() {
        fingerDown = false;
        escapeDown = false;
    }

    /** Engine's thread, after the start: the native window handed over where it can be. */
    void handOver(boolean window) {
        inWindow = window && EngineBridge.nativeAttachWindow(this);
        HostLog.line(inWindow ? "the engine draws into the window's own surface"
                : "the engine fills a pixel buffer that the window shows");
    }

    /**
     * Engine's thread, after a frame: what changed goes to the screen.
     *
     * @return whether anything was shown
     */
    boolean showFrame() {
        int width = surfaceWidth;
        int height = surfaceHeight;
        if (inWindow) {
            int shown = EngineBridge.nativeDrawWindow(width, height, wholeWanted);
            wholeWanted = false;
            if (shown >= 0) {
                return shown > 0;
            }
            inWindow = false;
            HostLog.line("the window's surface cannot be drawn into; filling a pixel buffer");
        }
        boolean shown = false;
        synchronized (this) {
            if (image == null || image.getWidth() != width || image.getHeight() != height) {
                image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
                pixels = ((DataBufferInt) image.getRaster().getDataBuffer()).getData();
            }
            int count = EngineBridge.nativeDraw(pixels, width, height, rects);
            Graphics g = count > 0 ? getGraphics() : null;
            if (g != null) {
                try {
                    for (int i = 0; i < count; ++i) {
                        int x = rects[i * 4];
                        int y = rects[i * 4 + 1];
                        int w = rects[i * 4 + 2];
                        int h = rects[i * 4 + 3];
                        g.drawImage(image, x, y, x + w, y + h, x, y, x + w, y + h, null);
                    }
                    shown = true;
                } finally {
                    g.dispose();
                }
            }
        }
        if (shown) {
            Toolkit.getDefaultToolkit().sync();
        }
        return shown;
    }

    @Override
    public void update(Graphics g) {
        paint(g); // the picture covers everything: no clearing first
    }

    @Override
    public void paint(Graphics g) {
        if (inWindow) {
            wholeWanted = true; // the engine's thread draws it, at once
            return;
        }
        synchronized (this) {
            if (image != null) {
                g.drawImage(image, 0, 0, null);
                return;
            }
        }
        g.setColor(Color.BLACK);
        g.fillRect(0, 0, getWidth(), getHeight());
    }
}
