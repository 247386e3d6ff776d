/*
 * Routes messages and questions to one process-wide sink held in an atomic pointer, and finds the
 * taskbar from the work area and keeps a window inside what remains. Without a sink, text is
 * dropped and a question gets the answer Escape_Answer gives for its buttons.
 */
#include "Pom_Funkce.h"

#include <atomic>

#include "Main_Window_Sizing.h"

namespace {
std::atomic<TMessage_Sink*> g_sink{nullptr};
}

// Returns the previous sink so the caller can put it back; the pointer is only stored, never
// deleted.
TMessage_Sink* Set_Message_Sink(TMessage_Sink* sink) { return g_sink.exchange(sink); }

TMessage_Sink* Message_Sink() { return g_sink.load(); }

void Add_Message_Text(const QString& text, uint32_t colour) {
  if (TMessage_Sink* s = g_sink.load()) s->Add_Text(text, colour, TFont_Style::Plain);
}

void Add_Message_Text_Style(const QString& text, uint32_t colour, TFont_Style style) {
  if (TMessage_Sink* s = g_sink.load()) s->Add_Text(text, colour, style);
}

TMsg_Result Show_Message_Dialog(const QString& message, TMsg_Kind kind, unsigned buttons,
                                TMsg_Result default_button) {
  if (TMessage_Sink* s = g_sink.load()) return s->Ask(message, kind, buttons, default_button);
  return Escape_Answer(buttons);
}

// A rule of 108 tildes ending with a line break.
QString Log_Rule() { return QString(108, QLatin1Char('~')) + QLatin1Char('\n'); }

void Log_Error_Lines_Not_Listed(int n) {
  if (n <= 0) return;
  Add_Message_Text(QStringLiteral("   - (%1 more lines with errors not listed)\n").arg(n), Log_Colour::Black);
}

// Picks the screen edge with the widest gap to the work area, taking the earlier edge on a tie,
// and the bar as that strip. For example, a screen of 1920x1080 at 0,0 with a work area 1040 high
// leaves a bottom gap of 1079-1039=40, so the bar starts at y 1040 and is 40 high. With no
// positive gap the edge stays Taskbar_None and the bar is an empty QRect.
int Taskbar_From_Work_Area(const QRect& screen, const QRect& work_area, QRect* bar) {
  const int gaps[4] = {work_area.left() - screen.left(), work_area.top() - screen.top(),
                       screen.right() - work_area.right(), screen.bottom() - work_area.bottom()};
  int edge = Taskbar_None;
  int widest = 0;
  for (int e = 0; e < 4; ++e)
    if (gaps[e] > widest) {
      widest = gaps[e];
      edge = e;
    }
  if (bar) {
    QRect r;
    switch (edge) {
      case Taskbar_Left: r = QRect(screen.left(), screen.top(), widest, screen.height()); break;
      case Taskbar_Top: r = QRect(screen.left(), screen.top(), screen.width(), widest); break;
      case Taskbar_Right: r = QRect(screen.right() + 1 - widest, screen.top(), widest, screen.height()); break;
      case Taskbar_Bottom: r = QRect(screen.left(), screen.bottom() + 1 - widest, screen.width(), widest); break;
      default: break;
    }
    *bar = r;
  }
  return edge;
}

QMargins Taskbar_Margins(int edge, const QRect& bar) {
  QMargins m;
  switch (edge) {
    case Taskbar_Left: m.setLeft(bar.width()); break;
    case Taskbar_Top: m.setTop(bar.height()); break;
    case Taskbar_Right: m.setRight(bar.width()); break;
    case Taskbar_Bottom: m.setBottom(bar.height()); break;
    default: break;
  }
  return m;
}

// Moves a window sticking out of the area 20 pixels inside it, checking the right and bottom sides
// after the left and top, so those win for a window larger than the area. For example, x 1700 and
// width 400 on a 1920-wide desktop with no margins give 1920-400-20=1500.
QPoint Fit_To_Work_Area(const QPoint& pos, const QSize& size, const QRect& desktop, const QMargins& m) {
  int left = pos.x();
  int top = pos.y();
  if (left < desktop.left() + m.left()) left = desktop.left() + m.left() + 20;
  if (top < desktop.top() + m.top()) top = desktop.top() + m.top() + 20;
  if (left + size.width() > desktop.left() + desktop.width() - m.right())
    left = desktop.left() + desktop.width() - m.right() - size.width() - 20;
  if (top + size.height() > desktop.top() + desktop.height() - m.bottom())
    top = desktop.top() + desktop.height() - m.bottom() - size.height() - 20;
  return QPoint(left, top);
}

QPoint Center_On_Main_Form(const QRect& main, const QSize& size, const QRect& desktop, const QMargins& margins) {
  return Fit_To_Work_Area(Center_On_Rect(main, size), size, desktop, margins);
}
