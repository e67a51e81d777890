// The program's shared look, one instance created before any window: the edit styles every editor
// follows, the hint style, the grid style sheets with the two current ones every grid is bound to, and
// the window-placement store. Colours and fonts are data here; the windows apply them.
#pragma once

#include "FormStore.h"
#include "ProgramSettings.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <array>

// Border styles of the editors, as stored in "Kvel.ini".
enum class EditBorderStyle : int { None = 0, Single = 1, Thick = 2, Flat = 3, ThreeD = 4, UltraFlat = 5, Office = 6 };

// An invalid QColor stands for the system's own colour (stored as -1).
struct EditStyleController {
    QColor borderColor = {};
    int borderStyle = int(EditBorderStyle::UltraFlat);
    int borderStyleFocused = int(EditBorderStyle::UltraFlat);
    bool shadow = false;
    QColor background = {}; // normal editors; invalid: the system window colour
    QColor textColor = {}; // invalid: the system window-text colour
    QColor disabledBackground = {}; // invalid: the system button-face colour
    QColor disabledTextColor = {};
    QString fontFamily = {}; // empty: the window's font
    bool bold = false;
    bool flatPopups = false;
    bool buttonsHiddenUntilHot = false;
};

struct HintStyleController {
    QString fontFamily = QStringLiteral("Tahoma");
    bool bold = true;
    bool roundedCorners = true;
    int cornerRadius = 5;
};

// The colours of one grid style sheet. A banded sheet uses the band header colours as well.
struct GridStyleSheet {
    QString name = {}; // "StyleBrick", "BandedBrick"
    QString caption = {}; // the colour scheme it is named after
    bool banded = false;
    QColor background = {}; // the grid's empty area
    QColor content = {}; // data rows
    QColor contentText = {};
    QColor contentOdd = {}; // every other row
    QColor header = {}; // column headers
    QColor headerText = {};
    QColor bandHeader = {}; // band headers (banded sheets)
    QColor bandHeaderText = {};
    QColor selection = {}; // the selected row, focused grid
    QColor selectionText = {};
    QColor inactive = {}; // the selected row, grid without focus
    QColor inactiveText = {};
    QColor group = {}; // group rows and the group-by box
    QColor footer = {}; // footer and summaries
    QColor gridLines = {};
    int fontPointSize = 0; // 0: the window's font size; the "large" schemes are bigger

    bool operator==(const GridStyleSheet&) const = default;
};

class TDataStyle : public QObject {
    Q_OBJECT
public:
    static constexpr int GridStyleSheetCount = 25;

    explicit TDataStyle(QObject* parent = nullptr);
    ~TDataStyle() override;

    HintStyleController HintStyle;
    EditStyleController DefaultStyle;
    EditStyleController EditStyle;
    EditStyleController ChkStyle;
    ::FormStore FormStore; // "KvelStore.ini"; its file is set by LoadSettings

    // The sheets every grid shows.
    GridStyleSheet StyleCurrent;
    GridStyleSheet BandedStyleCurrent;

    // The table-view and banded sheets by number (0 to 24), and the two banded sheets that are never
    // selected.
    static const std::array<GridStyleSheet, GridStyleSheetCount>& tableViewSheets();
    static const std::array<GridStyleSheet, GridStyleSheetCount>& bandedSheets();
    static const std::array<GridStyleSheet, 2>& largeBandedSheets();
    static QString gridStyleCaption(int no); // translated; "" outside 0..24

    // For 0 to 24, makes that pair the current sheets and tells the grids; any other number changes
    // nothing.
    void SelectGridStyleSheet(int no);

    // The six "Edit Display Colours" values: from the settings into EditStyle, and back.
    void applyEditSettings(const ProgramSettings& settings);
    void storeEditSettings(ProgramSettings& settings) const;

    // Colours as the settings store them (0x00BBGGRR, -1 for the system colour).
    static QColor colorFromSetting(int value);
    static int settingFromColor(const QColor& color);

Q_SIGNALS:
    void gridStyleChanged();
    void editStyleChanged();
};

// The one instance (nullptr before start-up and after exit).
TDataStyle* DataStyle();
