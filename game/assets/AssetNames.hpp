#pragma once

// Every file name the game uses, in one place. The game's code takes its asset names from
// here, and the asset test checks that each of them exists and loads, and that no other
// asset-like string literal appears in the game's sources.
// Rebuild the files themselves with tools/assets/build.sh (see docs/assets.md).

#include <array>
#include <cstddef>

namespace lumbrix::assets {

// --- battle ---------------------------------------------------------------------------

inline constexpr const char* kSheepPlist = "word/sheep.plist";
inline constexpr const char* kSheepSheet = "word/sheep.rekba";
// Frame of the sheep sheet for an owner (0..5) and a crowd letter ('a'..'d').
inline constexpr const char* kSheepFrameFormat = "%i_%c1.png";
// Room for a frame name formatted from any int owner: "-2147483648_a1.png" and its end.
inline constexpr int kSheepFrameNameSize = 24;
inline constexpr const char* kPenBase = "word/dun_0.rekba";
inline constexpr const char* kHighlight = "huang.png";
inline constexpr const char* kCountDigits = "res/d0.png";
inline constexpr int kCountDigitWidth = 33;
inline constexpr int kCountDigitHeight = 43;
inline constexpr const char* kTutorialHand = "word/hand.rekba";
inline constexpr const char* kField = "dy/dy_jm/bj0.jpg";

// Fixed sizes other code relies on (pixels of the pictures).
inline constexpr int kPenBaseWidth = 128;
inline constexpr int kPenBaseHeight = 112;
inline constexpr int kSheepFrameMaxWidth = 112;
inline constexpr int kSheepFrameMaxHeight = 96;

// --- screens --------------------------------------------------------------------------

inline constexpr const char* kLayoutHome = "dy_sy.json";
inline constexpr const char* kLayoutGroups = "dy_gq1.json";
inline constexpr const char* kLayoutBattleBar = "dy_jm.json";
inline constexpr const char* kLayoutWin = "dy_chenggong.json";
inline constexpr const char* kLayoutLose = "dy_shibai.json";

inline constexpr const char* kMusicOn = "comm/musicOn.rekba";
inline constexpr const char* kMusicOff = "comm/musicOff.rekba";
// Drawn pointing right; the screens flip it to point back.
inline constexpr const char* kBackButton = "comm/menu_down1.rekba";
inline constexpr const char* kExitButton = "comm/exit.rekba";
inline constexpr const char* kExitButtonPressed = "comm/exit2.rekba";

inline constexpr const char* kLevelBackground = "dy/dy_gq/bj2.jpg";
inline constexpr const char* kLevelUnlocked = "dy/dy_jm/an5.png";
inline constexpr const char* kLevelLocked = "dy/dy_jm/an6.png";
inline constexpr const char* kLevelDigits = "newno/2.png";
inline constexpr int kLevelDigitWidth = 58;
inline constexpr int kLevelDigitHeight = 78;
// The level-number font of the battle bar (label 107) and the result screens (label 91);
// only the layout files name it.
inline constexpr const char* kLabelDigits = "newno/1.png";
inline constexpr int kLabelDigitWidth = 40;
inline constexpr int kLabelDigitHeight = 54;

// --- more games and privacy -----------------------------------------------------------

inline constexpr const char* kDialogLayoutTab0 = "gmore/dt1.json";
inline constexpr const char* kDialogLayoutTab1 = "gmore/dt2.json";
inline constexpr const char* kDialogBackground = "gmore/dt/bg.rkjpg";
inline constexpr const char* kTab0Idle = "gmore/dt/button1_1.rekba";
inline constexpr const char* kTab0Selected = "gmore/dt/button1_2.rekba";
inline constexpr const char* kTab1Idle = "gmore/dt/button2_1.rekba";
inline constexpr const char* kTab1Selected = "gmore/dt/button2_2.rekba";
inline constexpr const char* kDialogClose = "gmore/dt/button3.rekba";
// Icon picture of a slot, from its name in the tables below.
inline constexpr const char* kIconFormat = "gmore/dt/%s.rkjpg";
inline constexpr std::array<const char*, 10> kIconNamesTab0 = {"x1", "x2", "x3", "x4", "x5",
                                                               "x6", "x1", "x1", "x7", "x8"};
inline constexpr std::array<const char*, 10> kIconNamesTab1 = {"p1", "p2", "p3", "p4", "p5",
                                                               "p6", "x1", "x1", "p7", "p8"};

// The more-games button's picture by the host's package type: 1, 2, anything else.
inline constexpr const char* kMoreButtonType1 = "gmore/dt/more.rekba";
inline constexpr const char* kMoreButtonType2 = "gmore/dt/more_song.rekba";
inline constexpr const char* kMoreButtonDefault = "gmore/dt/button5.rekba";

inline constexpr const char* kPrivacyButtonFormat = "gmore/pr%i.png";
inline constexpr const char* kPrivacyButton1 = "gmore/pr1.png";

// --- desktop --------------------------------------------------------------------------

// The window's icon (the installed icons in the desktop's theme are drawn from the same art).
inline constexpr const char* kWindowIcon = "icon/lumbrix.png";
// The leave confirmation: a dim backdrop over the screen, the board, its two buttons.
inline constexpr const char* kDim = "ui/dim.png";
inline constexpr const char* kLeavePanel = "ui/leave_panel.png";
inline constexpr const char* kLeaveYes = "ui/btn_yes.png";
inline constexpr const char* kLeaveNo = "ui/btn_no.png";
// Laid over the frame while the window's lost focus pauses the game.
inline constexpr const char* kPausedSign = "ui/paused.png";
// The privacy notice the hosts show (the desktop opens it in the browser).
inline constexpr const char* kPrivacyNotice = "notice/privacy.html";

// --- sounds ---------------------------------------------------------------------------

inline constexpr const char* kMusicMenu = "snd/bg0.mp3";
inline constexpr const char* kMusicBattle = "snd/bg.mp3";
inline constexpr const char* kSoundTutorial = "snd/help.mp3";
// Bleat 1 (one sheep) to 4 (a big flock).
inline constexpr const char* kBleatFormat = "snd/Sheep_%i.mp3";
inline constexpr const char* kSoundHit = "snd/hit.mp3";
inline constexpr const char* kSoundWin = "snd/win.mp3";
inline constexpr const char* kSoundApplause = "snd/applause2.mp3";
inline constexpr const char* kSoundLose = "snd/lose.mp3";
inline constexpr const char* kSoundFailed = "snd/failed.mp3";

// --- lists ----------------------------------------------------------------------------

inline constexpr std::array<const char*, 24> kSheepFrames = {
    "0_a1.png", "0_b1.png", "0_c1.png", "0_d1.png", "1_a1.png", "1_b1.png", "1_c1.png", "1_d1.png",
    "2_a1.png", "2_b1.png", "2_c1.png", "2_d1.png", "3_a1.png", "3_b1.png", "3_c1.png", "3_d1.png",
    "4_a1.png", "4_b1.png", "4_c1.png", "4_d1.png", "5_a1.png", "5_b1.png", "5_c1.png", "5_d1.png",
};

// Every picture the game's code names (pictures only the layouts name are found through them).
inline constexpr std::array kImages = {
    kSheepSheet,
    kPenBase,
    kHighlight,
    kCountDigits,
    kTutorialHand,
    kField,
    kMusicOn,
    kMusicOff,
    kBackButton,
    kExitButton,
    kExitButtonPressed,
    kLevelBackground,
    kLevelUnlocked,
    kLevelLocked,
    kLevelDigits,
    kLabelDigits,
    kDialogBackground,
    kTab0Idle,
    kTab0Selected,
    kTab1Idle,
    kTab1Selected,
    kDialogClose,
    kMoreButtonType1,
    kMoreButtonType2,
    kMoreButtonDefault,
    kPrivacyButton1,
    kWindowIcon,
    kDim,
    kLeavePanel,
    kLeaveYes,
    kLeaveNo,
    kPausedSign,
    "gmore/dt/x1.rkjpg",
    "gmore/dt/x2.rkjpg",
    "gmore/dt/x3.rkjpg",
    "gmore/dt/x4.rkjpg",
    "gmore/dt/x5.rkjpg",
    "gmore/dt/x6.rkjpg",
    "gmore/dt/x7.rkjpg",
    "gmore/dt/x8.rkjpg",
    "gmore/dt/p1.rkjpg",
    "gmore/dt/p2.rkjpg",
    "gmore/dt/p3.rkjpg",
    "gmore/dt/p4.rkjpg",
    "gmore/dt/p5.rkjpg",
    "gmore/dt/p6.rkjpg",
    "gmore/dt/p7.rkjpg",
    "gmore/dt/p8.rkjpg",
};

// Loaded ahead at launch, in the order a player meets them: the menu screens and the
// battle (the more-games dialog loads its own when opened).
inline constexpr std::array kScreenLayouts = {
    kLayoutHome, kLayoutGroups, kLayoutBattleBar, kLayoutWin, kLayoutLose,
};
inline constexpr std::array kScreenPictures = {
    kMusicOn,           kMusicOff,        kBackButton,    kExitButton,
    kExitButtonPressed, kLevelBackground, kLevelUnlocked, kLevelLocked,
    kLevelDigits,       kLabelDigits,     kField,         kSheepSheet,
    kPenBase,           kHighlight,       kCountDigits,   kTutorialHand,
};

inline constexpr std::array kSounds = {
    kMusicMenu,        kMusicBattle,      kSoundTutorial,    "snd/Sheep_1.mp3",
    "snd/Sheep_2.mp3", "snd/Sheep_3.mp3", "snd/Sheep_4.mp3", kSoundHit,
    kSoundWin,         kSoundApplause,    kSoundLose,        kSoundFailed,
};

inline constexpr std::array kLayouts = {
    kLayoutHome, kLayoutGroups,     kLayoutBattleBar,  kLayoutWin,
    kLayoutLose, kDialogLayoutTab0, kDialogLayoutTab1,
};

// A widget a screen looks up by tags from the layout's root: path[0] is a child of the
// root, path[1] a child of that, ...; -1 ends a shorter path.
enum class WidgetKind { AnyNode, Image, Button, Atlas };

struct RequiredWidget {
    const char* layout;
    std::array<int, 3> path;
    WidgetKind kind;
};

// The icon slot buttons 21..30 of both dialog layouts are added by the function below.
inline constexpr int kDialogFirstSlotTag = 21;
inline constexpr int kDialogSlotCount = 10;

namespace detail {
inline constexpr std::array kFixedWidgets = {
    // home: the play and level-group buttons inside image view 100
    RequiredWidget{kLayoutHome, {100, -1, -1}, WidgetKind::Image},
    RequiredWidget{kLayoutHome, {100, 101, -1}, WidgetKind::Button},
    RequiredWidget{kLayoutHome, {100, 102, -1}, WidgetKind::Button},
    // level groups: three group buttons, each with its lock badge
    RequiredWidget{kLayoutGroups, {111, -1, -1}, WidgetKind::Image},
    RequiredWidget{kLayoutGroups, {111, 112, -1}, WidgetKind::Button},
    RequiredWidget{kLayoutGroups, {111, 113, -1}, WidgetKind::Button},
    RequiredWidget{kLayoutGroups, {111, 114, -1}, WidgetKind::Button},
    RequiredWidget{kLayoutGroups, {111, 112, 147}, WidgetKind::Button},
    RequiredWidget{kLayoutGroups, {111, 113, 148}, WidgetKind::Button},
    RequiredWidget{kLayoutGroups, {111, 114, 149}, WidgetKind::Button},
    // battle bar: the level number
    RequiredWidget{kLayoutBattleBar, {105, -1, -1}, WidgetKind::Image},
    RequiredWidget{kLayoutBattleBar, {105, 107, -1}, WidgetKind::Atlas},
    // victory
    RequiredWidget{kLayoutWin, {41, -1, -1}, WidgetKind::AnyNode},
    RequiredWidget{kLayoutWin, {41, 91, -1}, WidgetKind::Atlas},
    RequiredWidget{kLayoutWin, {41, 200, -1}, WidgetKind::Button},
    RequiredWidget{kLayoutWin, {41, 201, -1}, WidgetKind::Button},
    RequiredWidget{kLayoutWin, {41, 202, -1}, WidgetKind::Button},
    RequiredWidget{kLayoutWin, {41, 203, -1}, WidgetKind::Button},
    // defeat
    RequiredWidget{kLayoutLose, {41, -1, -1}, WidgetKind::AnyNode},
    RequiredWidget{kLayoutLose, {41, 91, -1}, WidgetKind::Atlas},
    RequiredWidget{kLayoutLose, {41, 44, -1}, WidgetKind::Button},
    RequiredWidget{kLayoutLose, {41, 175, -1}, WidgetKind::Button},
    RequiredWidget{kLayoutLose, {41, 45, -1}, WidgetKind::Button},
    // more-games dialog, both tabs: background, tabs, close and the ten icon slots
    RequiredWidget{kDialogLayoutTab0, {10, -1, -1}, WidgetKind::Image},
    RequiredWidget{kDialogLayoutTab0, {10, 11, -1}, WidgetKind::Button},
    RequiredWidget{kDialogLayoutTab0, {10, 12, -1}, WidgetKind::Button},
    RequiredWidget{kDialogLayoutTab0, {10, 13, -1}, WidgetKind::Button},
    RequiredWidget{kDialogLayoutTab1, {10, -1, -1}, WidgetKind::Image},
    RequiredWidget{kDialogLayoutTab1, {10, 11, -1}, WidgetKind::Button},
    RequiredWidget{kDialogLayoutTab1, {10, 12, -1}, WidgetKind::Button},
    RequiredWidget{kDialogLayoutTab1, {10, 13, -1}, WidgetKind::Button},
};

constexpr auto withDialogSlots() {
    std::array<RequiredWidget, kFixedWidgets.size() + 2 * kDialogSlotCount> out{};
    std::size_t n = 0;
    for (const auto& w : kFixedWidgets) {
        out[n++] = w;
    }
    for (const char* layout : {kDialogLayoutTab0, kDialogLayoutTab1}) {
        for (int slot = 0; slot < kDialogSlotCount; ++slot) {
            out[n++] = {layout, {10, kDialogFirstSlotTag + slot, -1}, WidgetKind::Button};
        }
    }
    return out;
}
} // namespace detail

inline constexpr auto kRequiredWidgets = detail::withDialogSlots();

} // namespace lumbrix::assets
