// The oscilloscope page.
#include "Osc_Page.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "Funkce_Jazyku.h"
#include "Osc_Axis_Func.h"
#include "Osc_Buffer_Func.h"
#include "Osc_Channel_Func.h"
#include "Osc_Chart.h"
#include "Osc_Func.h"
#include "Osc_Grid.h"
#include "Osc_Page_Panel.h"
#include "Osc_Trigger_Func.h"
#include "Vcl_Controls.h"

namespace {

// Colours are read with red in the low byte, then green, then blue. So 0x0000FF gives pure red and
// 0xFFFFFF gives white.
QColor Gui_Colour(uint32_t c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// Both the background and the caption colour are set. Without autoFillBackground the Window colour
// would not be painted.
void Colour_Panel(TPanel* p, uint32_t colour, uint32_t font_colour) {
  QPalette pal = p->palette();
  pal.setColor(QPalette::Window, Gui_Colour(colour));
  pal.setColor(QPalette::WindowText, Gui_Colour(font_colour));
  p->setPalette(pal);
  p->setAutoFillBackground(true);
}

}  // namespace

TOsc_Page::TOsc_Page(TOsc_Page_Panel& page, T_Osc_Recorder& recorder)
    : QObject(&page), page_(page), recorder_(recorder) {
  // The chart fills its panel.
  auto* layout = new QVBoxLayout(page_.Panel_Osc_Chart);
  layout->setContentsMargins(0, 0, 0, 0);
  // The chart is a child of Panel_Osc_Chart and fills it with zero margins.
  chart_ = new TOsc_Chart(page_.Panel_Osc_Chart);
  layout->addWidget(chart_);

  // The data-continuity error panel lies over the chart's top left corner;
  // a double click on its inner panel acknowledges the lost samples.
  data_error_ = new TPanel(QStringLiteral("Panel_Osc_Continual_Data_Error"), chart_);
  // By Gui_Colour's byte order this is red with white text, for both the outer and the inner
  // panel.
  Colour_Panel(data_error_, 0x0000FF, 0xFFFFFF);
  data_error_->setGeometry(60, 8, 260, 34);
  data_error_inner_ = new TPanel(QStringLiteral("Panel_Osc_Continual_Data_Error_Text"), data_error_,
                                 Lang_Text(7, 19));
  Colour_Panel(data_error_inner_, 0x0000FF, 0xFFFFFF);
  data_error_inner_->Set_Caption_Alignment(Qt::AlignCenter);
  // The inner panel covers all but a 3 pixel border of the outer one, so nearly every double click
  // lands on it. That is why the filter watches the inner panel.
  data_error_inner_->setGeometry(3, 3, 254, 28);
  data_error_inner_->installEventFilter(this);
  // The panel stays hidden until Show_Data_Error(true).
  data_error_->hide();

  page_.QProgressBar_Osc_Record->setMaximum(100);
  // The bar lies on the status panel, away from any caption Qt could lend it:
  // named by what it shows, the recording.
  page_.QProgressBar_Osc_Record->setAccessibleName(Lang_Text(7, 24).trimmed());
  // These ranges and start values are the same as those TOsc_Page_Panel gives the spin edits.
  page_.SpinEdit_Osc_Number_Periods->setRange(1, 10000);
  page_.SpinEdit_Osc_Number_Periods->setValue(1);
  page_.SpinEdit_Continual_Mode_Len->setRange(10, 100);
  page_.SpinEdit_Continual_Mode_Len->setValue(50);

  // Buttons and controls.
  auto on_click = [this](QPushButton* b, auto fn) { connect(b, &QPushButton::clicked, this, fn); };
  on_click(page_.BitBtn_Osc_Start_Record, [this] { recorder_.Start_Record(); });
  on_click(page_.BitBtn_Osc_Stop_Record, [this] { recorder_.Stop_Record(); });
  on_click(page_.BitBtn_Osc_Back_Zoom, [this] { chart_->Zoom_Back(); });
  on_click(page_.BitBtn_Osc_Redo_Zoom, [this] { chart_->Zoom_Forward(); });
  on_click(page_.BitBtn_Osc_Reset_Zoom, [this] { chart_->Reset_Zoom(); });
  // The zoom buttons show icons: their hints, also their accessible names.
  const std::pair<QPushButton*, int> zoom_hints[] = {
      {page_.BitBtn_Osc_Back_Zoom, 94}, {page_.BitBtn_Osc_Redo_Zoom, 95}, {page_.BitBtn_Osc_Reset_Zoom, 96}};
  for (const auto& [b, item] : zoom_hints) {
    Set_Hint(b, Lang_Text(7, item));
    b->setAccessibleName(Lang_Text(7, item));
  }
  // The time base follows every change of its controls, and Enter or Esc in
  // a spin edit (the spin edits keep their values inside their ranges).
  auto update_time_base = [this] { recorder_.Update_Time_Base(); };
  // qOverload selects the int overload of currentIndexChanged and valueChanged.
  connect(page_.ComboBox_Time_Source, qOverload<int>(&QComboBox::currentIndexChanged), this, update_time_base);
  for (QSpinBox* spin : {page_.SpinEdit_Osc_Number_Periods, page_.SpinEdit_Continual_Mode_Len}) {
    connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, update_time_base);
    // The filter is needed for the Esc handling in eventFilter.
    spin->installEventFilter(this);
  }
}

// The recorder is detached from this view so it keeps no pointer to a destroyed page.
TOsc_Page::~TOsc_Page() { recorder_.Set_View(nullptr); }

// The view is set before the recorder and its lists initialise. The chart is bound only after the
// channels, triggers and axes have run Init, and channel settings are applied once it is bound.
void TOsc_Page::Init() {
  // The settings open on the channel list.
  page_.IceTabSet_Osc_Nastaveni->setCurrentIndex(1);
  recorder_.Set_View(this);
  recorder_.Init();
  recorder_.Channels().Init();
  recorder_.Triggers().Init();
  recorder_.Axes().Init();
  chart_->Bind(recorder_.Series(), recorder_.Channels(), recorder_.Axes());
  chart_->Set_Time_Caption(Lang_Text(8, 17));
  recorder_.Apply_Channel_Settings();
  Show_Time_Base(Osc_Time_Base_Offline_Texts());
}

void TOsc_Page::Free() { recorder_.Free(); }

void TOsc_Page::Show_Status(const QString& caption, uint32_t colour, uint32_t font_colour, bool centred) {
  TPanel* status = page_.Panel_Osc_Status_Record;
  Colour_Panel(status, colour, font_colour);
  // A centred caption suits plain states. A left-aligned one leaves the status panel's right half
  // to the progress bar.
  status->Set_Caption_Alignment(centred ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
  status->Set_Caption(caption);
}

void TOsc_Page::Show_Progress(bool shown, int percent) {
  page_.QProgressBar_Osc_Record->setVisible(shown);
  // Out-of-range percentages are clamped, so 130 shows 100 and -5 shows 0.
  page_.QProgressBar_Osc_Record->setValue(std::clamp(percent, 0, 100));
}

void TOsc_Page::Show_Data_Error(bool shown) {
  data_error_->setVisible(shown);
  // The panel is a child of the chart, so raising it puts it above the chart's other children.
  if (shown) data_error_->raise();
}

// The test uses isHidden rather than isVisible, so the panel counts as shown even while the page
// or chart itself is not visible.
bool TOsc_Page::Data_Error_Shown() const { return !data_error_->isHidden(); }

void TOsc_Page::Enable_Controls(const T_Osc_Enables& e) {
  const TOsc_Page_Panel& p = page_;
  p.BitBtn_Osc_Start_Record->setEnabled(e.Start);
  p.BitBtn_Osc_Stop_Record->setEnabled(e.Stop);
  // Time_Base enables the four time-base controls. Lists enables the tool bars, grids, zoom
  // buttons and file buttons.
  for (QWidget* w : std::initializer_list<QWidget*>{p.ComboBox_Time_Source, p.SpinEdit_Osc_Number_Periods,
                                                    p.ComboBox_Record_Mode, p.SpinEdit_Continual_Mode_Len})
    w->setEnabled(e.Time_Base);
  for (QWidget* w : std::initializer_list<QWidget*>{
           p.Channel_Tools.Bar, p.StringGrid_Osc_Channels, p.Trigger_Tools.Bar, p.StringGrid_Osc_Trigger,
           p.StringGrid_Osc_Axis, p.BitBtn_Osc_Back_Zoom, p.BitBtn_Osc_Redo_Zoom, p.BitBtn_Osc_Reset_Zoom,
           p.BitBtn_Osc_Open_Osc_File, p.BitBtn_Osc_Save_Osc_File, p.BitBtn_Osc_Export_Osc_File_as_CSV})
    w->setEnabled(e.Lists);
}

void TOsc_Page::Show_Time_Base(const T_Osc_Time_Base_Texts& t) {
  const std::pair<TPanel*, const QString*> panels[] = {{page_.Panel_Osc_Sample_Time, &t.Sample_Time},
                                                       {page_.Panel_Osc_Item_Time, &t.Item_Time},
                                                       {page_.Panel_Osc_Number_Samples, &t.Number_Samples},
                                                       {page_.Panel_Osc_Record_Time, &t.Record_Time}};
  for (const auto& [p, text] : panels) {
    p->Set_Caption_Alignment(Qt::AlignRight | Qt::AlignVCenter);
    p->Set_Caption(*text);
  }
}

void TOsc_Page::Set_Time_Axis_Caption(const QString& caption) { chart_->Set_Time_Caption(caption); }

// currentIndex is -1 when nothing is selected, which this reports as 0. The same holds for
// Record_Mode.
int TOsc_Page::Time_Source() const { return std::max(0, page_.ComboBox_Time_Source->currentIndex()); }
int TOsc_Page::Number_Periods() const { return page_.SpinEdit_Osc_Number_Periods->value(); }
int TOsc_Page::Record_Mode() const { return std::max(0, page_.ComboBox_Record_Mode->currentIndex()); }
int TOsc_Page::Window_Len() const { return page_.SpinEdit_Continual_Mode_Len->value(); }

void TOsc_Page::Series_Changed() { chart_->Rebuild_Curves(); }
void TOsc_Page::Settings_Changed() { chart_->Apply_Settings(); }
void TOsc_Page::Data_Appended() { chart_->Data_Changed(); }
void TOsc_Page::Reset_Zoom() { chart_->Reset_Zoom(); }

// A null panel is ignored. Entries are held as QPointer, so a destroyed panel becomes null and can
// never match a watched object.
void TOsc_Page::Acknowledge_Data_Error_On(QWidget* panel) {
  if (!panel) return;
  acknowledging_.emplace_back(panel);
  panel->installEventFilter(this);
}

bool TOsc_Page::eventFilter(QObject* watched, QEvent* event) {
  // A double click on the inner error text or any registered panel clears the overflow and is
  // consumed. It does not reach the panel.
  if (event->type() == QEvent::MouseButtonDblClick) {
    const bool acknowledges =
        watched == data_error_inner_ || std::any_of(acknowledging_.begin(), acknowledging_.end(),
                                                    [watched](const QPointer<QWidget>& p) { return p == watched; });
    if (acknowledges) {
      recorder_.Clear_Overflow();
      return true;
    }
  }
  // Enter in a spin edit emits its value again (the change updates the
  // time base); Esc does here.
  if (event->type() == QEvent::KeyPress &&
      (watched == page_.SpinEdit_Osc_Number_Periods || watched == page_.SpinEdit_Continual_Mode_Len) &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
    recorder_.Update_Time_Base();
  // Every other event goes on unchanged.
  return QObject::eventFilter(watched, event);
}
