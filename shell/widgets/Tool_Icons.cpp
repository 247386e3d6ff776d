/*
 * Maps a button's objectName to an icon and a glyph by matching the start of the name against a
 * fixed table, where the first entry that matches wins. Tool_Icon builds the path of an SVG in the
 * built-in resources and first makes sure those resources are registered. Set_Tool_Icons walks
 * every button under a widget and applies the icons it finds.
 */
#include "Tool_Icons.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QWidget>

static void Init_Tool_Icon_Resources() {
  // The static initialiser runs Q_INIT_RESOURCE only once, before the first ":/icons/" path is
  // used; Tool_Glyph needs no resources.
  static const bool done = [] {
    Q_INIT_RESOURCE(Tool_Icons);
    return true;
  }();
  (void)done;
}

namespace {

// Name (or its beginning) -> icon file and glyph. No name here begins another.
struct TTool_Entry {
  const char* name;
  const char* file;
  const char* glyph;  // UTF-8
};
// Lookup is by prefix, so "ToolButton_Delete_Param_A1" matches "ToolButton_Delete_".
const TTool_Entry Icons[] = {
    {"ToolButton_Refresh_Param", "refresh", "\u21BB"},
    {"ToolButton_Load_Save_Drive", "device_memory", "\u25A4"},
    {"ToolButton_Load_Param", "load_file", "\u21E9"},
    {"ToolButton_Save_Param", "save_file", "\u21E7"},
    {"ToolButton_Monitor", "monitor", "M"},
    {"ToolButton_Servis_Motion", "manual_motion", "\u21C4"},
    {"ToolButton_Externi_Osc", "oscilloscope", "\u223F"},
    {"ToolButton_Externi_User_Prog", "user_program", "P"},
    {"ToolButton_Layout", "layout", "\u25A6"},
    {"ToolButton_Config", "settings", "\u2699"},
    {"ToolButton_Messages", "messages", "\u2709"},
    {"ToolButton_Add_Param_", "add", "+"},
    {"ToolButton_Select_Registers_", "add", "+"},
    {"ToolButton_Delete_", "delete", "\u2212"},
    {"ToolButton_Select_All_", "select_all", "\u2261"},
    {"ToolButton_Move_Down_", "move_down", "\u2193"},
    {"ToolButton_Move_Up_", "move_up", "\u2191"},
    {"BitBtn_Osc_Back_Zoom", "zoom_back", "\u2190"},
    {"BitBtn_Osc_Redo_Zoom", "zoom_forward", "\u2192"},
    {"BitBtn_Osc_Reset_Zoom", "zoom_reset", "\u2302"},
};

const TTool_Entry* Entry(const QString& button_name) {
  for (const TTool_Entry& i : Icons)
    if (button_name.startsWith(QLatin1String(i.name))) return &i;
  return nullptr;
}

}  // namespace

QIcon Tool_Icon(const QString& button_name) {
  Init_Tool_Icon_Resources();
  const TTool_Entry* e = Entry(button_name);
  // "ToolButton_Config" gives ":/icons/settings.svg"; an unknown name gives a null QIcon.
  return e ? QIcon(QStringLiteral(":/icons/") + QLatin1String(e->file) + QStringLiteral(".svg")) : QIcon();
}

QString Tool_Glyph(const QString& button_name) {
  const TTool_Entry* e = Entry(button_name);
  return e ? QString::fromUtf8(e->glyph) : QString();
}

void Set_Tool_Icons(QWidget* root) {
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
    const QIcon icon = Tool_Icon(b->objectName());
    if (icon.isNull()) continue;
    b->setIcon(icon);
    // Tool buttons keep their text. On other buttons the text becomes the accessible name and is
    // then cleared, and an empty text leaves the existing accessible name as it was.
    if (qobject_cast<QToolButton*>(b)) continue;
    if (!b->text().isEmpty()) b->setAccessibleName(b->text());
    b->setText(QString());
  }
}
