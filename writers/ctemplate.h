// The C that the writers emit, kept as C: template files under writers/ (one folder per type,
// built into the program as the resource ":/writers"), each a C file that compiles alone.
//
// A template's emitted texts lie between a line "/* ---- text NAME ---- */" and the next line
// "/* ---- end ---- */"; the rest of the file (the stub header, the placeholders' defaults and
// declarations standing in for the tables a writer generates) is there only so that the file
// compiles by itself, and is never emitted. In a text:
// - FONTNAME, wherever it stands, is the font name (FONTNAME_t, -DFONTNAME_ADDR), and
//   FONTNAME.bin, in a comment, the flash image's file name;
// - QV_NAME is a placeholder: a macro that the template defines with a default value, which the
//   writer's value replaces. A placeholder that is a whole line stands for whole lines: its value
//   is lines each ending in a line feed, or empty for none. A value of a function-like macro
//   may be given for its name with the opening parenthesis ("QV_READ("), or for the whole
//   call, arguments and all ("QV_SLOT()").
//   A comment after a placeholder and a run of two blanks or more keeps its column.
// - "#if QV_NAME" up to its "#endif": the lines between are kept when the writer's condition
//   is true, and the two directive lines are never emitted.
// Values are put in once: a font name or a value that holds FONTNAME or QV_ stays as it is.
#pragma once

#include <QHash>
#include <QString>

namespace CTemplate {

struct Fill
{
    QString fontName; // FONTNAME
    QString imageFileName; // FONTNAME.bin; empty: the font name and ".bin"
    QHash<QString, QString> values; // QV_ placeholders
    QHash<QString, bool> conditions; // "#if QV_" blocks
};

// The text named section of the template at path (under writers/: "compact/compact.c"), as
// written; an empty string when there is no such text.
QString text(const QString &path, const QString &section);

// That text filled.
QString filled(const QString &path, const QString &section, const Fill &fill);

// text (a text of a template) filled.
QString fill(const QString &text, const Fill &fill);

// The templates' paths under writers/, and the names of a template's texts in the order they
// appear.
QStringList paths();
QStringList sections(const QString &path);

} // namespace CTemplate
