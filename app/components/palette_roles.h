// Every colour of the interface, named by the part it plays, in a light and a dark scheme.
// The style sheet (assets/style/polarune.qss) names them as @role and gets them filled in when
// it is loaded (components/app_style.h); widgets that paint themselves read the constants below
// when they paint. The constants are the colours of the scheme in use: setActiveScheme copies
// one scheme's values into them, so a colour changes here, once, wherever it shows, and one
// switch (components/colour_scheme.h) repaints everything. kColourPairs lists which text or
// sign sits on which background, for checking their contrast in both schemes.
#pragma once

#include <QColor>

#include <optional>

namespace polarune::app::palette {

enum class Scheme { Light, Dark };

// X(constant, role name, light, dark), colours as 0xAARRGGBB.
// clang-format off
#define POLARUNE_COLOUR_ROLES(X) \
  /* The window behind the tabs: the platform's light grey, a dark grey. */ \
  X(kWindow, window, 0xFFEFEFEF, 0xFF202124) \
  /* Buttons the platform style draws. */ \
  X(kButton, button, 0xFFEFEFEF, 0xFF3C4043) \
  /* The theme's blue: filled buttons, the switches. Dark enough for white text on it. */ \
  X(kPrimary, primary, 0xFF1976D2, 0xFF1976D2) \
  X(kPrimaryHover, primaryHover, 0xFF1565C0, 0xFF1565C0) \
  X(kPrimaryPressed, primaryPressed, 0xFF0D47A1, 0xFF0D47A1) \
  /* Text and signs drawn on the blue. */ \
  X(kOnPrimary, onPrimary, 0xFFFFFFFF, 0xFFFFFFFF) \
  /* The blue as text on the page: the selected tab, links to actions. */ \
  X(kPrimaryText, primaryText, 0xFF1565C0, 0xFF8AB4F8) \
  /* The ring around the control that has the keyboard focus. */ \
  X(kFocusRing, focusRing, 0xFF0D47A1, 0xFF8AB4F8) \
  /* Plain pages and the panels of sub-pages. */ \
  X(kSurface, surface, 0xFFFFFFFF, 0xFF2A2B2F) \
  X(kText, text, 0xFF000000, 0xFFE8EAED) \
  /* Second lines, captions and the quieter links. */ \
  X(kSecondaryText, secondaryText, 0xFF666666, 0xFFB4B8BE) \
  X(kMutedText, mutedText, 0xFF616161, 0xFFB4B8BE) \
  X(kTabText, tabText, 0xFF555555, 0xFFBDC1C6) \
  X(kError, error, 0xFFD32F2F, 0xFFF28B82) \
  X(kLinkGreen, linkGreen, 0xFF2E7D32, 0xFF81C995) \
  /* The password field's eye while the password is hidden. */ \
  X(kIconGrey, iconGrey, 0xFFA0A0A4, 0xFF9AA0A6) \
  /* Controls that are off, unselected or disabled. */ \
  X(kNeutral, neutral, 0xFF9E9E9E, 0xFF6F7378) \
  /* The same grey where it must stand out: unselected segments, the edges of text fields. */ \
  X(kNeutralStrong, neutralStrong, 0xFF757575, 0xFF8E9297) \
  X(kOnNeutral, onNeutral, 0xFFFFFFFF, 0xFF121212) \
  X(kFieldDisabled, fieldDisabled, 0xFFF2F2F2, 0xFF303134) \
  X(kSecondaryButton, secondaryButton, 0xFFE0E0E0, 0xFF3C4043) \
  X(kOnSecondaryButton, onSecondaryButton, 0xFF212121, 0xFFE8EAED) \
  X(kSegmentTrack, segmentTrack, 0xFFEEEEEE, 0xFF3C4043) \
  /* A switch that is off: its track must still stand out from the page it sits on. */ \
  X(kSwitchTrackOff, switchTrackOff, 0xFF858585, 0xFF8E9297) \
  X(kSwitchKnobOff, switchKnobOff, 0xFFFAFAFA, 0xFFE8EAED) \
  X(kSwitchKnobRing, switchKnobRing, 0x28000000, 0x28000000) \
  /* Tints laid over whatever is below. */ \
  X(kHoverTint, hoverTint, 0x0C000000, 0x16FFFFFF) \
  X(kScrim, scrim, 0x55000000, 0x77000000) \
  X(kAccountBackdrop, accountBackdrop, 0x4D808080, 0x4D000000) \
  X(kOverlayButton, overlayButton, 0x5A000000, 0x5A000000) \
  X(kOverlayButtonHover, overlayButtonHover, 0x8C000000, 0x8C000000) \
  X(kOnOverlay, onOverlay, 0xFFFFFFFF, 0xFFFFFFFF) \
  /* The status bar along the bottom of the home page, over the banner strip's page. */ \
  X(kStatusBar, statusBar, 0xFF212121, 0xFF101113) \
  X(kOnStatusBar, onStatusBar, 0xFFE0E0E0, 0xFFE0E0E0) \
  X(kAlertSign, alertSign, 0xFFFFB300, 0xFFFFB300) \
  /* Whether the cooler took a command: quiet, confirmed, doubtful, refused. */ \
  /* Each stands out from the status bar's black and from the window alike. */ \
  X(kStateQuiet, stateQuiet, 0xFF757575, 0xFF8E9297) \
  X(kStateGood, stateGood, 0xFF388E3C, 0xFF4CAF50) \
  X(kStateWarning, stateWarning, 0xFFE65100, 0xFFFB8C00) \
  X(kStateBad, stateBad, 0xFFE53935, 0xFFEF5350) \
  /* The banner strip when no picture could be had, and its page dots. */ \
  X(kBannerPlaceholder, bannerPlaceholder, 0xFFCCCCCC, 0xFF3C4043) \
  X(kOnBannerPlaceholder, onBannerPlaceholder, 0xFF555555, 0xFFC4C7CC) \
  X(kDotRing, dotRing, 0x5A000000, 0x5A000000) \
  X(kDotCurrent, dotCurrent, 0xFFFFFFFF, 0xFFFFFFFF) \
  X(kDotOther, dotOther, 0xA0787878, 0xA0787878) \
  /* Charts: the grid, the hover box, the curves, the operating point and ambient line. */ \
  X(kChartGrid, chartGrid, 0x3C37434D, 0x40FFFFFF) \
  X(kChartTooltip, chartTooltip, 0xEB202020, 0xF03C4043) \
  X(kOnChartTooltip, onChartTooltip, 0xFFFFFFFF, 0xFFFFFFFF) \
  X(kChartMainStart, chartMainStart, 0xFF23B6E6, 0xFF23B6E6) \
  X(kChartMainEnd, chartMainEnd, 0xFF02D39A, 0xFF02D39A) \
  X(kChartFanStart, chartFanStart, 0xFF408FA5, 0xFF5FB3CB) \
  X(kChartFanEnd, chartFanEnd, 0xFF3A6ED5, 0xFF7EA6F0) \
  X(kChartOperatingPoint, chartOperatingPoint, 0xFF673AB7, 0xFFC58AF9) \
  X(kChartAmbientLine, chartAmbientLine, 0xFF1976D2, 0xFF8AB4F8) \
  /* The monitor's series and event lines. */ \
  X(kSeriesCpu, seriesCpu, 0xFFC62828, 0xFFF28B82) \
  X(kSeriesWater, seriesWater, 0xFF1565C0, 0xFF8AB4F8) \
  X(kSeriesAmbient, seriesAmbient, 0xFF1B5E20, 0xFF81C995) \
  X(kSeriesPlateLeft, seriesPlateLeft, 0xFF00796B, 0xFF4DD0C4) \
  X(kSeriesPlateRight, seriesPlateRight, 0xFF8E24AA, 0xFFD7AEFB) \
  X(kSeriesPump, seriesPump, 0xFFA04000, 0xFFFCAD70) \
  X(kSeriesFan, seriesFan, 0xFF6D4C41, 0xFFC8A99A) \
  X(kEventConnect, eventConnect, 0xFF2E7D32, 0xFF81C995) \
  X(kEventDisconnect, eventDisconnect, 0xFF757575, 0xFF8E9297) \
  X(kEventWatchdog, eventWatchdog, 0xFFE65100, 0xFFFCAD70) \
  X(kEventMode, eventMode, 0xFF1976D2, 0xFF8AB4F8) \
  X(kEventAlert, eventAlert, 0xFFF44336, 0xFFF28B82) \
  /* The machine's sleep on a time chart: a faint band, the night of a cooler handed over. */ \
  X(kSleepBand, sleepBand, 0xFF3949AB, 0xFF7986CB) \
  /* The settings' drawn icons: thin strokes that keep their contrast on page and tab. */ \
  X(kIconInk, iconInk, 0xFF0D47A1, 0xFF8AB4F8) \
  /* The tray icon's states. The panel it sits on is the desktop's, light or dark whatever */ \
  /* the window's scheme: a fill that stands out from a light panel inside a light ring */ \
  /* that stands out from a dark one. */ \
  X(kTrayCooling, trayCooling, 0xFF1976D2, 0xFF1976D2) \
  X(kTrayIdle, trayIdle, 0xFF757575, 0xFF757575) \
  X(kTrayAlert, trayAlert, 0xFFD32F2F, 0xFFD32F2F) \
  X(kOnTray, onTray, 0xFFFFFFFF, 0xFFFFFFFF) \
  X(kTrayRing, trayRing, 0xFFFFFFFF, 0xFFFFFFFF)
// clang-format on

enum RoleIndex : int {
#define POLARUNE_ROLE_INDEX(constant, name, light, dark) constant##Index,
  POLARUNE_COLOUR_ROLES(POLARUNE_ROLE_INDEX)
#undef POLARUNE_ROLE_INDEX
      kRoleCount
};

// One role: the name the style sheet uses and its colour in each scheme.
struct RoleValues {
  const char* name;
  QRgb light;
  QRgb dark;
};

inline constexpr RoleValues kRoleValues[kRoleCount] = {
#define POLARUNE_ROLE_VALUES(constant, name, light, dark) {#name, light, dark},
    POLARUNE_COLOUR_ROLES(POLARUNE_ROLE_VALUES)
#undef POLARUNE_ROLE_VALUES
};

// The colours of the scheme in use, light until setActiveScheme says otherwise.
struct ActiveColours {
  ActiveColours() {
    for (int i = 0; i < kRoleCount; ++i) colour[i] = QColor::fromRgba(kRoleValues[i].light);
  }
  QColor colour[kRoleCount];
  Scheme scheme = Scheme::Light;
};
inline ActiveColours gActive;

#define POLARUNE_ROLE_CONSTANT(constant, name, light, dark) \
  inline const QColor& constant = gActive.colour[constant##Index];
POLARUNE_COLOUR_ROLES(POLARUNE_ROLE_CONSTANT)
#undef POLARUNE_ROLE_CONSTANT

// Makes `scheme` the one the constants above hold. Only the UI thread paints, so only it calls
// this (components/colour_scheme.h does, and repaints).
void setActiveScheme(Scheme scheme);
inline Scheme activeScheme() { return gActive.scheme; }

// A role's colour in a scheme; none for a name that is not a role.
std::optional<QColor> roleColour(const char* name, Scheme scheme);
// The same in the scheme in use.
std::optional<QColor> roleColour(const char* name);

// A text or sign and what it is drawn on, by role names; `over` names what shows through
// a background that is not opaque ("" when it is). "window" is the window colour of the scheme.
// `minimum` is the contrast ratio it must reach: kMinText for text, kMinLarge for large text
// and for signs, icons, edges and rings (0: not checked here, see its note).
struct ColourPair {
  const char* foreground;
  const char* background;
  const char* over;
  const char* where;
  double minimum;
};

inline constexpr double kMinText = 4.5;
inline constexpr double kMinLarge = 3.0;

inline constexpr ColourPair kColourPairs[] = {
    {"onPrimary", "primary", "", "filled buttons, the connect button, the selected segment",
     kMinText},
    {"onPrimary", "primaryHover", "", "filled buttons under the pointer", kMinText},
    {"onPrimary", "primaryPressed", "", "filled buttons while pressed", kMinText},
    {"primaryText", "window", "", "the selected tab's title and underline, the version links",
     kMinText},
    {"primaryText", "surface", "", "links to actions on sub-pages", kMinText},
    {"tabText", "window", "", "the other tabs' titles", kMinText},
    {"text", "surface", "", "device names, titles on sub-pages", kMinText},
    {"secondaryText", "surface", "", "second lines on sub-pages and settings rows", kMinText},
    {"secondaryText", "window", "", "captions on the monitor and settings tabs", kMinText},
    {"mutedText", "window", "", "the control page's heading and power link", kMinText},
    {"error", "surface", "", "form and input errors", kMinText},
    {"linkGreen", "surface", "", "the account forms' links", kMinText},
    {"onNeutral", "neutralStrong", "", "unselected segments", kMinText},
    {"neutralStrong", "surface", "", "the edges of text fields", kMinLarge},
    // Disabled fields' text (neutral) is left out: text of a control that is off is exempt.
    {"onSecondaryButton", "secondaryButton", "", "the second button of a pair", kMinText},
    {"onStatusBar", "statusBar", "", "the status bar's values", kMinText},
    {"alertSign", "statusBar", "", "the status bar's alert sign", kMinLarge},
    {"stateQuiet", "statusBar", "", "applied mark: nothing sent", kMinLarge},
    {"stateGood", "statusBar", "", "applied mark: confirmed", kMinLarge},
    {"stateWarning", "statusBar", "", "applied mark: doubtful", kMinLarge},
    {"stateBad", "statusBar", "", "applied mark: refused", kMinLarge},
    {"stateQuiet", "window", "", "applied mark beside a control", kMinLarge},
    {"stateGood", "window", "", "applied mark beside a control", kMinLarge},
    {"stateWarning", "window", "", "applied mark beside a control", kMinLarge},
    {"stateBad", "window", "", "applied mark beside a control", kMinLarge},
    {"onOverlay", "overlayButton", "bannerPlaceholder", "the banner's arrows", kMinLarge},
    {"onBannerPlaceholder", "bannerPlaceholder", "", "the offline banner's size label", kMinText},
    {"onChartTooltip", "chartTooltip", "surface", "the chart's hover box", kMinText},
    {"iconInk", "surface", "", "the settings' icons", kMinLarge},
    {"iconInk", "window", "", "the settings' icons on the tab", kMinLarge},
    // The monitor's series: their names above the chart in their colours, and their lines.
    {"seriesCpu", "window", "", "the CPU series' name and line", kMinText},
    {"seriesWater", "window", "", "the water series' name and line", kMinText},
    {"seriesAmbient", "window", "", "the ambient series' name and line", kMinText},
    {"seriesPlateLeft", "window", "", "the left plate series' name and line", kMinText},
    {"seriesPlateRight", "window", "", "the right plate series' name and line", kMinText},
    {"seriesPump", "window", "", "the pump series' name and line", kMinText},
    {"seriesFan", "window", "", "the fan series' name and line", kMinText},
    // The monitor's event lines across the chart.
    {"eventConnect", "window", "", "a link that came up", kMinLarge},
    {"eventDisconnect", "window", "", "a link that went down", kMinLarge},
    {"eventWatchdog", "window", "", "a watchdog reconnect", kMinLarge},
    {"eventMode", "window", "", "a mode switch", kMinLarge},
    {"eventAlert", "window", "", "an alert", kMinLarge},
    {"switchTrackOff", "window", "", "a switch that is off, on a tab", kMinLarge},
    {"switchTrackOff", "surface", "", "a switch that is off, on a sub-page", kMinLarge},
    {"focusRing", "window", "", "the keyboard focus ring on a tab", kMinLarge},
    {"focusRing", "surface", "", "the keyboard focus ring on a sub-page", kMinLarge},
    {"text", "window", "", "plain text on the tabs", kMinText},
    {"chartOperatingPoint", "window", "", "the charts' operating point", kMinLarge},
    {"chartAmbientLine", "window", "", "the ambient line of the difference chart", kMinLarge},
    // The tray icon's signs on its fills (its fills and ring against the panels are checked
    // on the drawn icon, tests/app_background).
    {"onTray", "trayCooling", "", "the tray icon's fan while cooling", kMinLarge},
    {"onTray", "trayIdle", "", "the tray icon's fan while not connected", kMinLarge},
    {"onTray", "trayAlert", "", "the tray icon's alert sign", kMinLarge},
};

}  // namespace polarune::app::palette
