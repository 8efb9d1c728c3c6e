package com.tarvolen.lumbrix.jvmtest;

import com.tarvolen.lumbrix.engine.EngineBridge;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * A phone's screen of 1920 x 1080 pixels in front of the engine: the tests place touches in
 * the game's design units (origin bottom left, y up; 2 pixels a unit here) and the phone
 * delivers them as pixels, origin top left, y down. The moves of a drag and the frames of a
 * wait follow the headless driver's script commands, so a script plays the same here.
 */
final class Phone {
    static final int WIDTH = 1920;
    static final int HEIGHT = 1080;
    private static final float SCALE = 2.0f;
    private static final float DRAG_STEP = 10.0f;

    private Phone() {}

    static void touch(int phase, float x, float y) {
        EngineBridge.nativeTouch(phase, x * SCALE, HEIGHT - y * SCALE);
    }

    static void tap(float x, float y) {
        touch(EngineBridge.TOUCH_DOWN, x, y);
        touch(EngineBridge.TOUCH_UP, x, y);
    }

    static void waitSeconds(double seconds) {
        EngineBridge.nativeStep((int) Math.max(1, Math.round(seconds * 60)));
    }

    /** Down at the first point, a move every 10 units at most one frame apart, up at the last. */
    static void drag(float... points) {
        float atX = points[0];
        float atY = points[1];
        touch(EngineBridge.TOUCH_DOWN, atX, atY);
        for (int i = 2; i + 1 < points.length; i += 2) {
            float toX = points[i];
            float toY = points[i + 1];
            float dx = toX - atX;
            float dy = toY - atY;
            int steps = Math.max(1, (int) Math.ceil((float) Math.sqrt(dx * dx + dy * dy) / DRAG_STEP));
            for (int s = 1; s <= steps; ++s) {
                EngineBridge.nativeStep(1);
                float t = (float) s / (float) steps;
                touch(EngineBridge.TOUCH_MOVE, s == steps ? toX : atX + dx * t,
                        s == steps ? toY : atY + dy * t);
            }
            atX = toX;
            atY = toY;
        }
        touch(EngineBridge.TOUCH_UP, atX, atY);
    }

    /** Plays the script's wait, tap X Y, drag, key back and shot lines; shots land in dir. */
    static void play(Path script, Path dir) throws IOException {
        for (String line : Files.readAllLines(script)) {
            String[] w = line.trim().split("\\s+");
            if (w[0].isEmpty() || w[0].startsWith("#")) {
                continue;
            }
            switch (w[0]) {
                case "wait" -> waitSeconds(Double.parseDouble(w[1]));
                case "tap" -> tap(Float.parseFloat(w[1]), Float.parseFloat(w[2]));
                case "drag" -> {
                    float[] points = new float[w.length - 1];
                    for (int i = 1; i < w.length; ++i) {
                        points[i - 1] = Float.parseFloat(w[i]);
                    }
                    drag(points);
                }
                case "key" -> EngineBridge.nativeKeyBack();
                case "shot" -> {
                    if (!EngineBridge.nativeScreenshot(dir.resolve(w[1]).toString())) {
                        throw new AssertionError("the screenshot " + w[1] + " was not written");
                    }
                }
                default -> throw new AssertionError("the phone cannot play: " + line);
            }
        }
    }
}
