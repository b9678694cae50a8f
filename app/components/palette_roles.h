// Every colour of the interface, named by the part it plays. The style sheet
// (assets/style/polarune.qss) names them as @role and gets them filled in when it is loaded
// (components/app_style.h); widgets that paint themselves take the constants below. So a colour
// changes here, once, wherever it shows. kColourPairs lists which text or sign sits on which
// background, for checking their contrast.
#pragma once

#include <QColor>

#include <optional>

namespace polarune::app::palette {

// The theme's blue: filled buttons, the switches. Dark enough for white text on it.
inline const QColor kPrimary(0x19, 0x76, 0xD2);
inline const QColor kPrimaryHover(0x15, 0x65, 0xC0);
inline const QColor kPrimaryPressed(0x0D, 0x47, 0xA1);
// Text and signs drawn on the blue.
inline const QColor kOnPrimary(0xFF, 0xFF, 0xFF);
// The blue as text on the page: the selected tab, links to actions.
inline const QColor kPrimaryText(0x15, 0x65, 0xC0);
// The ring around the control that has the keyboard focus.
inline const QColor kFocusRing(0x0D, 0x47, 0xA1);

// Plain pages and the panels of sub-pages.
inline const QColor kSurface(0xFF, 0xFF, 0xFF);
inline const QColor kText(0x00, 0x00, 0x00);
// Second lines, captions and the quieter links ("grey" in the style sheet's old words).
inline const QColor kSecondaryText(0x66, 0x66, 0x66);
inline const QColor kMutedText(0x61, 0x61, 0x61);
inline const QColor kTabText(0x55, 0x55, 0x55);
inline const QColor kError(0xD3, 0x2F, 0x2F);
inline const QColor kLinkGreen(0x2E, 0x7D, 0x32);
// The password field's eye while the password is hidden.
inline const QColor kIconGrey(0xA0, 0xA0, 0xA4);

// Controls that are off, unselected or disabled.
inline const QColor kNeutral(0x9E, 0x9E, 0x9E);
// The same grey where it must stand out: unselected segments, the edges of text fields.
inline const QColor kNeutralStrong(0x75, 0x75, 0x75);
inline const QColor kOnNeutral(0xFF, 0xFF, 0xFF);
inline const QColor kFieldDisabled(0xF2, 0xF2, 0xF2);
inline const QColor kSecondaryButton(0xE0, 0xE0, 0xE0);
inline const QColor kOnSecondaryButton(0x21, 0x21, 0x21);
inline const QColor kSegmentTrack(0xEE, 0xEE, 0xEE);
// A switch that is off: its track must still stand out from the page it sits on.
inline const QColor kSwitchTrackOff(0x85, 0x85, 0x85);
inline const QColor kSwitchKnobOff(0xFA, 0xFA, 0xFA);
inline const QColor kSwitchKnobRing(0, 0, 0, 40);

// Light tints laid over whatever is below.
inline const QColor kHoverTint(0, 0, 0, 12);
inline const QColor kScrim(0, 0, 0, 0x55);
inline const QColor kAccountBackdrop(128, 128, 128, 77);
inline const QColor kOverlayButton(0, 0, 0, 90);
inline const QColor kOverlayButtonHover(0, 0, 0, 140);
inline const QColor kOnOverlay(0xFF, 0xFF, 0xFF);

// The status bar along the bottom of the home page, over the banner strip's page.
inline const QColor kStatusBar(0x21, 0x21, 0x21);
inline const QColor kOnStatusBar(0xE0, 0xE0, 0xE0);
inline const QColor kAlertSign(0xFF, 0xB3, 0x00);

// Whether the cooler took a command: quiet, confirmed, doubtful, refused.
// Each stands out from the status bar's black and from the window alike.
inline const QColor kStateQuiet = kNeutralStrong;
inline const QColor kStateGood(0x38, 0x8E, 0x3C);
inline const QColor kStateWarning(0xE6, 0x51, 0x00);
inline const QColor kStateBad(0xE5, 0x39, 0x35);

// The banner strip when no picture could be had, and its page dots.
inline const QColor kBannerPlaceholder(0xCC, 0xCC, 0xCC);
inline const QColor kOnBannerPlaceholder(0x55, 0x55, 0x55);
inline const QColor kDotRing(0, 0, 0, 90);
inline const QColor kDotCurrent(0xFF, 0xFF, 0xFF);
inline const QColor kDotOther(120, 120, 120, 160);

// Charts: the grid, the hover box, and the curves.
inline const QColor kChartGrid(0x37, 0x43, 0x4D, 60);
inline const QColor kChartTooltip(0x20, 0x20, 0x20, 235);
inline const QColor kOnChartTooltip(0xFF, 0xFF, 0xFF);
inline const QColor kChartMainStart(0x23, 0xB6, 0xE6);
inline const QColor kChartMainEnd(0x02, 0xD3, 0x9A);
inline const QColor kChartFanStart(0x40, 0x8F, 0xA5);
inline const QColor kChartFanEnd(0x3A, 0x6E, 0xD5);
inline const QColor kChartOperatingPoint(0x67, 0x3A, 0xB7);
inline const QColor kChartAmbientLine = kPrimary;
inline const QColor kSeriesCpu(0xC6, 0x28, 0x28);
inline const QColor kSeriesWater(0x15, 0x65, 0xC0);
inline const QColor kSeriesAmbient(0x1B, 0x5E, 0x20);
inline const QColor kSeriesPlateLeft(0x00, 0x79, 0x6B);
inline const QColor kSeriesPlateRight(0x8E, 0x24, 0xAA);
inline const QColor kSeriesPump(0xA0, 0x40, 0x00);
inline const QColor kSeriesFan(0x6D, 0x4C, 0x41);
inline const QColor kEventConnect(0x2E, 0x7D, 0x32);
inline const QColor kEventDisconnect = kNeutralStrong;
inline const QColor kEventWatchdog(0xE6, 0x51, 0x00);
inline const QColor kEventMode = kPrimary;
inline const QColor kEventAlert(0xF4, 0x43, 0x36);
// The machine's sleep on a time chart: a faint band, the night of a cooler that was handed over.
inline const QColor kSleepBand(0x39, 0x49, 0xAB);

// The settings' drawn icons: a deeper blue than kPrimary, so the thin strokes keep their
// contrast on the white page and on the platform's window grey alike.
inline const QColor kIconInk = kPrimaryPressed;
// The same icons under a dark platform theme.
inline const QColor kIconInkOnDark(0x64, 0xB5, 0xF6);

struct Role {
  const char* name;
  const QColor& colour;
};

// The roles the style sheet may name, as @name.
inline const Role kRoles[] = {
    {"primary", kPrimary},
    {"primaryHover", kPrimaryHover},
    {"primaryPressed", kPrimaryPressed},
    {"onPrimary", kOnPrimary},
    {"primaryText", kPrimaryText},
    {"focusRing", kFocusRing},
    {"surface", kSurface},
    {"text", kText},
    {"secondaryText", kSecondaryText},
    {"mutedText", kMutedText},
    {"tabText", kTabText},
    {"error", kError},
    {"linkGreen", kLinkGreen},
    {"neutral", kNeutral},
    {"neutralStrong", kNeutralStrong},
    {"onNeutral", kOnNeutral},
    {"fieldDisabled", kFieldDisabled},
    {"secondaryButton", kSecondaryButton},
    {"onSecondaryButton", kOnSecondaryButton},
    {"hoverTint", kHoverTint},
    {"accountBackdrop", kAccountBackdrop},
    {"overlayButton", kOverlayButton},
    {"overlayButtonHover", kOverlayButtonHover},
    {"onOverlay", kOnOverlay},
    {"onStatusBar", kOnStatusBar},
    {"alertSign", kAlertSign},
    {"stateQuiet", kStateQuiet},
    {"stateGood", kStateGood},
    {"stateWarning", kStateWarning},
    {"stateBad", kStateBad},
    // Painted, not styled; named so the pairs below can be looked up.
    {"statusBar", kStatusBar},
    {"segmentTrack", kSegmentTrack},
    {"switchTrackOff", kSwitchTrackOff},
    {"bannerPlaceholder", kBannerPlaceholder},
    {"onBannerPlaceholder", kOnBannerPlaceholder},
    {"chartTooltip", kChartTooltip},
    {"onChartTooltip", kOnChartTooltip},
    {"iconInk", kIconInk},
    {"iconInkOnDark", kIconInkOnDark},
    {"seriesCpu", kSeriesCpu},
    {"seriesWater", kSeriesWater},
    {"seriesAmbient", kSeriesAmbient},
    {"seriesPlateLeft", kSeriesPlateLeft},
    {"seriesPlateRight", kSeriesPlateRight},
    {"seriesPump", kSeriesPump},
    {"seriesFan", kSeriesFan},
    {"eventConnect", kEventConnect},
    {"eventDisconnect", kEventDisconnect},
    {"eventWatchdog", kEventWatchdog},
    {"eventMode", kEventMode},
    {"eventAlert", kEventAlert},
};

// The colour a role name stands for; none for a name that is not a role.
std::optional<QColor> roleColour(const char* name);

// A text or sign and what it is drawn on, by role names; `over` names what shows through
// a background that is not opaque ("" when it is). "window" is the platform's window colour.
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
    // Drawn on the dark theme's own window colour, which only that theme knows.
    {"iconInkOnDark", "window", "", "the settings' icons under a dark platform theme", 0},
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
};

}  // namespace polarune::app::palette
