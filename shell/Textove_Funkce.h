// Small text routines shared by the file readers and writers, the language
// text table and the grids: padding, the program's escape sequences, the
// "%App_Dir%" token for folders inside the program folder, comment stripping,
// splitting at separators, replacing, cutting with an ellipsis and wildcard
// matching. Positions count characters from 1. No routine keeps state, except
// the program folder that the "%App_Dir%" routines use.
#pragma once

#include <QString>

// The text followed by spaces up to the width; a longer text is never cut.
QString Pad_Right(const QString& text, int width);

// Escape sequences: "\~" is a line break (LF), "\\" a backslash and "\=" the
// separator of a joined list.
// CR LF -> LF, then LF -> "\~" and "\" -> "\\"; a lone CR is copied.
QString Escape_Text(const QString& text);
// "\~" -> LF, "\\" -> "\"; a backslash with any other character after it is
// dropped together with that character; a trailing backslash is dropped.
QString Unescape_Text(const QString& text);
// first + "\=" + second.
QString Join_Key_Value(const QString& first, const QString& second);
// Returns the text up to the first "\=" separator and removes it and the
// separator from the text; escape pairs ("\\", "\~") are taken over unchanged.
// Without a separator returns the whole text and empties it.
QString Take_Escaped_Key(QString& text);

// The program folder: the folder of the running program without a trailing
// "/". Set_App_Dir overrides it (tests; an empty text returns to the folder of
// the running program).
QString App_Dir();
void Set_App_Dir(const QString& folder);
// The program folder ending with "/"; the library, settings, language and
// definition files are found there.
QString Program_Folder();

// The token for the program folder as the settings file stores it.
inline const char* App_Dir_Token() { return "%App_Dir%"; }

// Texts of at most two characters are returned unchanged. Otherwise the first
// "%APP_DIR%" (letters of any case) becomes the program folder and every "\"
// becomes "/". The case of the text is kept.
QString Expand_App_Dir(const QString& text);
// Expand_App_Dir applied to the folder part (up to and including the last "/"
// or "\"); the file-name part stays unchanged.
void Expand_App_Dir_In_File_Name(QString& file_name);
// Expand_App_Dir applied to the whole text; a non-empty result ends with "/".
void Expand_App_Dir_In_Folder(QString& folder);
// The inverse for storing: a path that starts with the program folder (case
// sensitive, followed by "/" or the end) gets the token in its place, and the
// path's "/" become "\" ("%App_Dir%\Layout\"). Any other path is returned as
// it is.
QString Collapse_App_Dir(const QString& path);

// Replaces the first (or with all every) occurrence of old_text by new_text;
// without case_sensitive the search ignores the case of letters. An empty
// old_text replaces nothing. The search goes on behind the replaced part.
QString Replace_Text(const QString& text, const QString& old_text, const QString& new_text,
                     bool case_sensitive, bool all);

// Removes every character up to U+0020 (spaces, control characters) at both
// ends.
QString Trim_Blanks(const QString& text);

// Removes one leading "/", "\" or "-".
void Strip_Switch_Prefix(QString& text);

// Returns the part before the first separator and removes it and the
// separator from the text; without the separator returns the whole text and
// empties it.
QString Take_Until(QString& text, const QString& separator);

// When position (from 1) is beyond the end: token empty, position :=
// length + 1, false. Otherwise token := the characters from position up to the
// next separator (or the end), position := just behind that separator (or
// length + 1), true.
bool Next_Token(const QString& text, QString& token, QChar separator, int& position);

// Cuts the line at the first ";" and then at the first "//". True when
// nothing is left (the line is to be skipped). The line is not trimmed.
bool Strip_Comment(QString& line);

// A text longer than n characters is cut to n characters, the last of which
// becomes the ellipsis U+2026. n is at least 1.
QString Cut_With_Ellipsis(const QString& text, int n);

// Position (from 1) of the first occurrence of sought at or after start,
// case-sensitive; 0 when absent, when either text is empty or start < 1.
int Pos_Ex(const QString& sought, const QString& text, int start);

// The name a save writes: the chosen name as it is when it already ends in
// the extension (with its dot) in any letter case, otherwise with its own
// extension (from the last dot of the name on; a name's leading dot starts
// no extension) replaced by the given one, or the given one appended.
QString File_Name_With_Extension(const QString& file_name, const QString& extension);

// File-name mask match: "*" any run of characters, "?" exactly one character,
// letters of any case; every other character (also "[") matches itself.
bool Matches_Mask_Literal(const QString& text, const QString& mask);

// The platform's file-name mask match with character sets: "*" any run of
// characters, "?" exactly one character, "[abc]", "[a-z]" one character of
// the set and "[!a-z]" one character not in it; letters of any case. A mask
// with a set that is not closed is invalid: false, with valid := false.
bool Matches_Mask(const QString& text, const QString& mask, bool& valid);
