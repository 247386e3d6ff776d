/*
 * Maps a settings place to the sections, key prefixes and header key its values live under, and
 * builds the row, width and Data key names from them. A record file uses a separate section per
 * grid with bare prefixes plus [Record], while a layout puts everything in "Oscilloscope" with a
 * prefix per grid.
 */
#include "Osc_Record_Keys.h"

#include <algorithm>

#include "Osc_Channel_Func.h"
#include "Osc_Trigger_Func.h"
#include "Konverzni_Funkce.h"

const QString Osc_Record_Section = QStringLiteral("Record");

T_Osc_Place_Keys Osc_Place_Keys(T_Osc_Settings_Place place) {
  if (place == T_Osc_Settings_Place::Layout) {
    const QString s = QStringLiteral("Oscilloscope");
    return {{s, s, s},
            {QStringLiteral("Channels_"), QStringLiteral("Triggers_"), QStringLiteral("Y_Axis_")},
            s,
            QStringLiteral("Record_Info")};
  }
  return {{QStringLiteral("Channels"), QStringLiteral("Triggers"), QStringLiteral("Y_Axis")},
          {QString(), QString(), QString()},
          Osc_Record_Section,
          QStringLiteral("Info")};
}

QString Osc_Row_Key(const QString& prefix, int r) {
  return prefix + QStringLiteral("Row_") + Int_To_Str_Padded(r, 3, QLatin1Char('0'));
}

QString Osc_Width_Key(const QString& prefix) { return prefix + QStringLiteral("Col_Width"); }

std::array<QString, 4> Osc_Record_Settings_Sections() {
  const T_Osc_Place_Keys k = Osc_Place_Keys(T_Osc_Settings_Place::Record_File);
  return {k.section[0], k.section[1], k.section[2], k.info_section};
}

QStringList Osc_Record_Settings_Keys() {
  const T_Osc_Place_Keys k = Osc_Place_Keys(T_Osc_Settings_Place::Record_File);
  QStringList keys{k.info_key};
  // Every grid lists row keys up to the largest of the three row limits, so a grid also gets keys
  // beyond its own limit.
  const int rows = std::max({Osc_Max_Channels, Osc_Max_Triggers, Osc_Max_Y_Axes});
  for (int g = 0; g < Osc_Grid_Count; ++g) {
    keys << Osc_Width_Key(k.prefix[g]);
    for (int r = 1; r <= rows; ++r) keys << Osc_Row_Key(k.prefix[g], r);
  }
  return keys;
}

int64_t Osc_Data_Key_Count(int64_t memory_words) {
  // Rounds up: 250 words give 3 keys (100, 100, 50); zero or a negative size gives none.
  return memory_words <= 0 ? 0 : (memory_words + Osc_Words_Per_Data_Key - 1) / Osc_Words_Per_Data_Key;
}

QString Osc_Data_Key(int64_t block) {
  QString n = QString::number(block);
  // Pads to three digits but never cuts, so block 1000 gives "Data_1000".
  if (n.size() < 3) n.prepend(QString(3 - n.size(), QLatin1Char('0')));
  return QStringLiteral("Data_") + n;
}
