#include "Tool_Icons.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QWidget>

static void Init_Tool_Icon_Resources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(Tool_Icons);
    return true;
  }();
  (void)done;
}

namespace {

// Name (or its beginning) -> icon file. No name here begins another.
const struct {
  const char* name;
  const char* file;
} Icons[] = {
    {"ToolButton_Refresh_Param", "refresh"},
    {"ToolButton_Load_Save_Drive", "device_memory"},
    {"ToolButton_Load_Param", "load_file"},
    {"ToolButton_Save_Param", "save_file"},
    {"ToolButton_Monitor", "monitor"},
    {"ToolButton_Servis_Motion", "manual_motion"},
    {"ToolButton_Externi_Osc", "oscilloscope"},
    {"ToolButton_Externi_User_Prog", "user_program"},
    {"ToolButton_Layout", "layout"},
    {"ToolButton_Config", "settings"},
    {"ToolButton_Messages", "messages"},
    {"ToolButton_Add_Param_", "add"},
    {"ToolButton_Select_Registers_", "add"},
    {"ToolButton_Delete_", "delete"},
    {"ToolButton_Select_All_", "select_all"},
    {"ToolButton_Move_Down_", "move_down"},
    {"ToolButton_Move_Up_", "move_up"},
    {"BitBtn_Osc_Back_Zoom", "zoom_back"},
    {"BitBtn_Osc_Redo_Zoom", "zoom_forward"},
    {"BitBtn_Osc_Reset_Zoom", "zoom_reset"},
};

}  // namespace

QIcon Tool_Icon(const QString& button_name) {
  Init_Tool_Icon_Resources();
  for (const auto& i : Icons)
    if (button_name.startsWith(QLatin1String(i.name)))
      return QIcon(QStringLiteral(":/icons/") + QLatin1String(i.file) + QStringLiteral(".svg"));
  return QIcon();
}

void Set_Tool_Icons(QWidget* root) {
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
    const QIcon icon = Tool_Icon(b->objectName());
    if (icon.isNull()) continue;
    b->setIcon(icon);
    if (qobject_cast<QToolButton*>(b)) continue;
    if (!b->text().isEmpty()) b->setAccessibleName(b->text());
    b->setText(QString());
  }
}
