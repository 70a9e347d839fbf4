// Extra source fonts beside the main font: what a source is, the characters it lists, the rule
// that picks the one font each character is drawn from, and the source's written forms (the
// command line's source text and the settings file's object).
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>

// A run of code points, both ends included.
struct CharacterRange
{
    uint first = 0;
    uint last = 0;

    bool contains(uint code) const { return code >= first && code <= last; }
    bool operator==(const CharacterRange &other) const
    {
        return first == other.first && last == other.last;
    }
};

// One extra font of a conversion. It is either an installed family (family and style) or a font
// file (file, with family choosing among the faces of a collection when given).
struct FontSource
{
    enum class Rule {
        Override, // the listed characters come from this source even where the main font has them
        Fill,     // the listed characters this source has, where no earlier font gives them
    };

    QString family;
    QString style;
    QString file;
    int size = 0;        // 0: the main font's size
    bool pixels = false; // size is in pixels (a bitmap font's strike) rather than points
    int offset = 0;      // moves the source's glyphs down by this many pixels (up when negative)
    QString characters;  // the characters it gives, as written (see parseCharacterList); empty: all
    Rule rule = Rule::Fill;

    bool isFile() const { return !file.isEmpty(); }
    bool operator==(const FontSource &other) const;
    bool operator!=(const FontSource &other) const { return !(*this == other); }
};

// Limits of a source's size and offset.
constexpr int MinSourceSize = 1;
constexpr int MaxSourceSize = 4000;
constexpr int MaxSourceOffset = 99;

// A character list: items separated by blanks, each a code ("U+F240"), a range of codes
// ("U+F000-U+F2E0"), or characters taken as typed ("©®"). Codes are hexadecimal, from U+0000 to
// U+FFFF (the tables hold 16-bit codes). Returns false with the offending item named in error.
bool parseCharacterList(const QString &text, QVector<CharacterRange> &ranges, QString *error = nullptr);

// True when ranges list code; an empty list lists every character.
bool listsCharacter(const QVector<CharacterRange> &ranges, uint code);

// The rule's text in source texts and the settings file: "override" or "fill".
QString fontSourceRuleName(FontSource::Rule rule);

// The command line's form of a source: comma-separated key=value items,
//   file=/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf,size=12,chars=U+F000-U+F2E0
//   family=DejaVu Sans,style=Book,size=12,offset=-1,chars=U+0020-U+007E,rule=override
// Keys: family, style, file, size (points, or pixels with "px": "16px"), offset (pixels, down),
// chars, rule (override or fill, the default). A value takes a ',' or '=' after a backslash
// ("\,"), or holds anything between double quotes ("a,b"); "\\" is a backslash. Blanks around
// keys and values are dropped. Returns false with the offending part named in error.
bool parseFontSourceText(const QString &sourceText, FontSource &source, QString *error = nullptr);
// The source text of a source, which parses back to the same source.
QString formatFontSourceText(const FontSource &source);

// The settings file's form: {"Family", "Style", "File", "Size", "Pixels", "Offset", "Chars",
// "Rule"}. Reading is tolerant: a key missing or of another type keeps the default, an unknown
// rule reads as fill, sizes and offsets are held to their limits.
QJsonObject fontSourceToJson(const FontSource &source);
FontSource fontSourceFromJson(const QJsonObject &object);

// How a source was written by a person: the file's name (or the family), the style, the size,
// the offset and the rule, for header comments and reports.
QString fontSourceDescription(const FontSource &source);

// The source's short name: the file's name, or the family.
QString fontSourceName(const FontSource &source);

// What the choice of a character's font knows of one extra source.
struct SourceCandidate
{
    FontSource::Rule rule = FontSource::Rule::Fill;
    bool lists = false; // the source's characters include it
    bool has = false;   // the source's own font can draw it
};

// Where a character comes from: an index into the extra sources, or one of these.
constexpr int MainFontSource = -1;
constexpr int MissingSource = -2;

// The rule: the first override source that lists the character, else the main font when it has
// it, else the first fill source that lists it and has it, else it is missing (drawn by the main
// font, and reported).
int chooseFontSource(bool mainHas, const QVector<SourceCandidate> &sources);
