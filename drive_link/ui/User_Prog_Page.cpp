#include "User_Prog_Page.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <algorithm>

#include "Def_Comm.h"
#include "File_Dialogs.h"
#include "Fixni_Monitor.h"
#include "Funkce_Grafiky.h"
#include "Funkce_Jazyku.h"
#include "INI_Parametry.h"
#include "Link_Context.h"
#include "Pom_Funkce.h"
#include "User_Prog_Upload.h"
#include "Vcl_Controls.h"

namespace {

constexpr uint32_t Selected_Fill = 0xBFD9FF;  // #FFD9BF
constexpr uint32_t Column_Colours[3] = {0x000080, 0xFF0000, 0x000000};  // maroon, blue, black
constexpr int Column_Widths[3] = {105, 109, 1040};

}  // namespace

// ---- The list's look ------------------------------------------------------------------------

void TODS_Message_Delegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(option.rect, selected ? Colour_From_TColor(Selected_Fill) : QColor(Qt::white));
  const int column = std::clamp(index.column(), 0, 2);
  painter->save();
  painter->setFont(option.font);
  painter->setPen(Colour_From_TColor(Column_Colours[column]));
  const QRect text = option.rect.adjusted(Text_Margin, 0, -Text_Margin, 0);
  const int align = index.data(Qt::TextAlignmentRole).toInt();
  const QString value = index.data().toString();
  if (column == 2)
    painter->drawText(text, align | Flags(column), value);
  else
    painter->drawText(text, align | Flags(column),
                      option.fontMetrics.elidedText(value, Qt::ElideRight, text.width()));
  painter->restore();
}

QSize TODS_Message_Delegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QFontMetrics fm(option.font);
  const int one_line = fm.height() + 4;
  const int column = std::clamp(index.column(), 0, 2);
  const auto* view = qobject_cast<const QTableView*>(parent());
  const int width = view ? view->columnWidth(index.column()) : option.rect.width();
  if (column != 2 || width <= 2 * Text_Margin) return {width, one_line};
  const QRect r = fm.boundingRect(QRect(0, 0, width - 2 * Text_Margin, 1 << 20), Flags(column),
                                  index.data().toString());
  return {width, std::max(one_line, r.height() + 4)};
}

TODS_Message_Header::TODS_Message_Header(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsMovable(true);
  setSectionsClickable(false);
  setStretchLastSection(true);
  setFixedHeight(25);
  QFont f(QStringLiteral("Tahoma"), 8);
  f.setBold(true);
  setFont(f);
}

void TODS_Message_Header::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  painter->save();
  Fill_Vertical_Gradient(*painter, rect, 0xB6B6B6, 0xF0F0F0);
  if (visualIndex(logicalIndex) < count() - 1)
    painter->fillRect(QRect(rect.right() - 1, rect.top(), 2, rect.height()), Qt::white);
  painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), QColor(0xB4, 0xB4, 0xB4));
  painter->setPen(Qt::black);
  painter->setFont(font());
  const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
  const int align = model() ? model()->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).toInt()
                            : int(Qt::AlignLeft);
  painter->drawText(rect.adjusted(4, 0, -5, 0), (align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, title);
  painter->restore();
}

// ---- The page ---------------------------------------------------------------------------------

TUser_Prog_Page::TUser_Prog_Page(QWidget* page, QWidget* gate, std::function<bool(const T_Job&)> run_job)
    : QObject(page), page_(page), gate_(gate), run_job_(std::move(run_job)) {}

template <class T>
T* TUser_Prog_Page::Find(const char* name) const {
  return page_->findChild<T*>(QString::fromLatin1(name));
}

void TUser_Prog_Page::Init_User_Prog() {
  list_ = Find<QTableView>("VirtualStringTree_ODS");
  file_edit_ = Find<QLineEdit>("Edit_User_Prog_File");
  status_panel_ = Find<TPanel>("Panel_User_Prog_Status");
  autostart_panel_ = Find<TPanel>("Panel_User_Prog_Status_Autostart");
  autoscroll_button_ = Find<QAbstractButton>("SpeedButton_User_Prog_Msg_AutoScroll");

  if (list_) {
    // The message list: Courier New 8 pt, a message wrapped over as many lines
    // as the width of its column needs, whole rows selected, several at a time.
    list_->setModel(&model_);
    list_->setHorizontalHeader(new TODS_Message_Header(list_));
    list_->setItemDelegate(new TODS_Message_Delegate(list_));
    QFont f(QStringLiteral("Courier New"), 8);
    f.setStyleHint(QFont::Monospace);
    list_->setFont(f);
    list_->verticalHeader()->setVisible(false);
    list_->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 4);
    list_->setShowGrid(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setWordWrap(true);
    for (int c = 0; c < 3; ++c) list_->setColumnWidth(c, Column_Widths[c]);
    // New messages take their height at once; a change of width measures
    // every row again.
    connect(&model_, &QAbstractItemModel::rowsInserted, list_, [this](const QModelIndex&, int first, int last) {
      for (int r = first; r <= last; ++r) list_->resizeRowToContents(r);
    });
    connect(list_->horizontalHeader(), &QHeaderView::sectionResized, list_, [this](int column, int, int) {
      if (column == 2) list_->resizeRowsToContents();
    });
  }
  // Tab 0: the control page.
  if (auto* tabs = Find<QTabBar>("IceTabSet_User_Prog")) tabs->setCurrentIndex(0);
  if (auto* pages = Find<QStackedWidget>("PageControl_User_Prog"))
    if (auto* prog = Find<QWidget>("TabSheet_User_Prog_Prog")) pages->setCurrentWidget(prog);
  autoscroll_ = autoscroll_button_ && autoscroll_button_->isChecked();

  auto on_click = [this](const char* name, auto fn) {
    if (auto* b = Find<QAbstractButton>(name)) connect(b, &QAbstractButton::clicked, this, fn);
  };
  on_click("BitBtn7", [this] { Choose_User_Program_File(); });
  on_click("BitBtn_Upser_Prog_Write_To_Dev",
           [this] { Write_User_Program_File(file_edit_ ? file_edit_->text() : QString(), run_job_); });
  on_click("BitBtn_Upser_Prog_Write_Empty_To_Dev", [this] { Write_Empty_User_Program(run_job_); });
  on_click("BitBtn_Upser_Prog_Save_To_Flash", [this] { Save_User_Program_To_Flash(run_job_); });
  on_click("BitBtn_Upser_Prog_Start", [] { User_Prog_Start(); });
  on_click("BitBtn_Upser_Prog_Pause", [] { User_Prog_Pause(); });
  on_click("BitBtn_Upser_Prog_Restart", [] { User_Prog_Restart(); });
  on_click("SpeedButton_User_Prog_Msg_AutoScroll",
           [this] { autoscroll_ = autoscroll_button_ && autoscroll_button_->isChecked(); });
  on_click("SpeedButton_User_Prog_Msg_Reload", [this] { Reload_User_Prog_Messages(); });
  on_click("SpeedButton_User_Prog_Msg_Clear", [this] { Clear_User_Prog_Messages(); });
  on_click("SpeedButton_User_Prog_Msg_Copy_Select", [this] { Copy_Selected_User_Prog_Messages(); });
  on_click("SpeedButton_User_Prog_Msg_Copy_All", [this] { Copy_All_User_Prog_Messages(); });
}

void TUser_Prog_Page::Free_User_Prog() { model_.Clear(); }

void TUser_Prog_Page::Paint_Panel(TPanel* panel, const QString& text, uint32_t background, uint32_t colour) {
  if (!panel) return;
  panel->setAutoFillBackground(true);
  QPalette p = panel->palette();
  p.setColor(QPalette::Window, Colour_From_TColor(background));
  p.setColor(QPalette::WindowText, Colour_From_TColor(colour));
  panel->setPalette(p);
  panel->Set_Caption(text);
  panel->update();
}

void TUser_Prog_Page::User_Prog_Status_Tick() {
  if (gate_ && gate_->isHidden()) return;
  if (Read_User_Prog_Messages(reader_, model_) > 0 && autoscroll_ && list_) list_->scrollToBottom();

  const T_Link_Context& c = Link_Context();
  const bool online = c.link->Comm_Online;
  const int32_t flags = online ? c.fix->Get_Fix_Param_Value(Fix_User_Prog_Flags) : 0;
  const TUser_Prog_Status_View status =
      User_Prog_Status_View(online, flags, c.fix->Get_Fix_Param_Value(Fix_User_Prog_Error));
  if (!shown_status_ || !shown_status_->Same_Key(status)) {
    shown_status_ = status;
    ++status_repaints_;
    Paint_Panel(status_panel_, status.Text, status.Background, status.Text_Colour);
  }
  const TAutostart_View autostart =
      User_Prog_Autostart_View(online, c.fix->Get_Fix_Param_Value(Fix_User_Prog_Autostart));
  if (!shown_autostart_ || !shown_autostart_->Same_Key(autostart)) {
    shown_autostart_ = autostart;
    ++autostart_repaints_;
    Paint_Panel(autostart_panel_, autostart.Text, autostart.Background, autostart.Text_Colour);
  }

  const TUser_Prog_Buttons b = User_Prog_Buttons(online, flags);
  auto enable = [this](const char* name, bool on) {
    if (auto* w = Find<QAbstractButton>(name)) w->setEnabled(on);
  };
  enable("BitBtn_Upser_Prog_Start", b.Start);
  enable("BitBtn_Upser_Prog_Pause", b.Pause);
  enable("BitBtn_Upser_Prog_Restart", b.Restart);
  enable("BitBtn_Upser_Prog_Save_To_Flash", b.Save_To_Flash);
  enable("BitBtn_Upser_Prog_Write_To_Dev", b.Upload);
  enable("BitBtn_Upser_Prog_Write_Empty_To_Dev", b.Upload_Empty);
}

void TUser_Prog_Page::Choose_User_Program_File() {
  const QString file = Open_File_Name(page_->window(), Lang_Text(5, 127), Global_Parameters().User_Prog_Dir,
                                      Lang_Text(5, 128) + QStringLiteral(" (*)"));
  if (file.isEmpty()) return;
  Global_Parameters().User_Prog_Dir = Folder_Of(file);
  if (QFileInfo(file).isFile()) {
    if (file_edit_) file_edit_->setText(QFileInfo(file).absoluteFilePath());
  } else {
    Show_Message_Dialog(Lang_Text(0, 20), TMsg_Kind::Error, Btn_OK, TMsg_Result::OK);
  }
}

void TUser_Prog_Page::Copy_Selected_User_Prog_Messages() {
  if (model_.rowCount() == 0 || !list_) return;
  std::vector<int> rows;
  for (const QModelIndex& i : list_->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  QGuiApplication::clipboard()->setText(Message_Copy_Text(model_, rows));
}

void TUser_Prog_Page::Copy_All_User_Prog_Messages() {
  if (model_.rowCount() == 0) return;
  std::vector<int> rows(static_cast<size_t>(model_.rowCount()));
  for (size_t k = 0; k < rows.size(); ++k) rows[k] = static_cast<int>(k);
  QGuiApplication::clipboard()->setText(Message_Copy_Text(model_, rows));
}
