// The toolkit's controls: how the window's labels, text boxes, check boxes,
// buttons and lines are made from a row of its layout table and what the
// window's procedures can do with them. This file and controls.cpp are the
// only places that know how Qt does each of these things.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "ui/colours.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zanthe::ui {

// Positions and sizes are given in twips; 15 twips make one pixel at 96 dots
// per inch (Qt scales logical pixels on denser screens).
inline constexpr int kTwipsPerPixel = 15;
constexpr int Pixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

enum class ControlKind { label, textBox, checkBox, button, line };

// The fonts the window names. "MS Sans Serif" and "System" are not to be had
// on Linux; the toolkit maps them to fonts that Debian ships.
enum class Face {
    standard,         // the window's font: plain sans-serif, 8 points
    system,           // "System", bold, 9.75 points
    msSansSerif,      // "MS Sans Serif", regular, 9.75 points
    msSansSerifBold,  // "MS Sans Serif", bold, 9.75 points
};

// Options of a row, to be combined with |.
enum ControlOption : unsigned {
    kBorder = 1,         // a label with a single-line border
    kCentred = 2,        // text centred across the control
    kReadOnly = 4,       // a text box the user cannot type into
    kChecked = 8,        // a check box ticked at start
    kHidden = 16,        // hidden and disabled at start
    kFieldColours = 32,  // a label in the desktop's colours of input fields
};

// One control of the window's layout table.
struct ControlRow {
    std::string name;
    ControlKind kind;
    std::string text;  // caption, or the initial text of a text box
    // In twips from the top-left corner of the client area. A line runs
    // from (left, top) to (left + width, top + height).
    int left;
    int top;
    int width;
    int height;
    std::optional<Rgb> back;  // none: the standard colour of the kind
    std::optional<Rgb> fore;
    Face face = Face::standard;
    unsigned options = 0;
};

// The font of a face, as the window asks for it.
QFont FontOf(Face face);

// Makes `form` the fixed-size window of the given client area.
void SetUpForm(QWidget& form, const QString& title, int widthTwips, int heightTwips, Rgb back);

// Creates the control of a row as a child of `form`, named after the row.
// Labels and lines go below every other control, so that whatever takes
// input stays clickable where it overlaps a label.
void CreateControl(QWidget& form, const ControlRow& row);

// Makes a cell of the solution display or of the first-layer grid tell a
// screen reader which cell it is and what it shows, from now on whenever
// that changes: "c01: 52", or "c01: empty".
void NameCell(QWidget& control, const QString& cell);

class Label {
public:
    Label() = default;
    // The label of `form` with the given name.
    Label(const QWidget& form, const std::string& name);

    void SetCaption(const QString& text);

private:
    QLabel* widget_ = nullptr;
};

class TextBox {
public:
    TextBox() = default;
    // The text box of `form` with the given name.
    TextBox(const QWidget& form, const std::string& name);

    QString Text() const;
    void SetText(const QString& text);
    void SetBackColor(Rgb colour);
    void SetForeColor(Rgb colour);
    // The user can no longer type; the program can still set the text.
    void SetReadOnly();

private:
    QLineEdit* widget_ = nullptr;
};

class CheckBox {
public:
    CheckBox() = default;
    // The check box of `form` with the given name.
    CheckBox(const QWidget& form, const std::string& name);

    // 1 when ticked, 0 when not.
    int Value() const;
    void Uncheck();
    void SetEnabled(bool enabled);

private:
    QCheckBox* widget_ = nullptr;
};

class Button {
public:
    Button() = default;
    // The button of `form` with the given name.
    Button(const QWidget& form, const std::string& name);

    void SetVisible(bool visible);
    void SetEnabled(bool enabled);
    void Move(int leftTwips, int topTwips);
    // Calls `handler` on every click, for as long as `context` lives.
    void OnClick(QObject& context, std::function<void()> handler);

private:
    QPushButton* widget_ = nullptr;
};

// A group of like controls, indexed from 1 as the window names them:
// Text7(4) is the box of cell c04.
template <class Control, int Count>
class ControlArray {
public:
    Control& operator()(int k) { return members_[k - 1]; }

private:
    std::array<Control, Count> members_;
};

// The child of `form` with the given name.
template <class Widget>
Widget* FindWidget(const QWidget& form, const std::string& name) {
    return form.findChild<Widget*>(QString::fromStdString(name), Qt::FindDirectChildrenOnly);
}

// The name of member k of a control array: "Text7(4)".
std::string MemberName(const std::string& array, int k);

// The members of the control array of `form` with the given name.
template <class Control, int Count>
ControlArray<Control, Count> FindControlArray(const QWidget& form, const std::string& name) {
    ControlArray<Control, Count> members;
    for (int k = 1; k <= Count; ++k) members(k) = Control(form, MemberName(name, k));
    return members;
}

}  // namespace zanthe::ui
