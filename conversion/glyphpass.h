// The glyph pass every output type shares: measure the characters, then draw and sample each.
#pragma once

#include "conversion.h"
#include "glyphsampler.h"
#include "sourcefonts.h"

#include <QByteArray>
#include <QFont>
#include <QString>

#include <functional>
#include <vector>

// What the pass draws, fixed before the first glyph.
struct GlyphPlan
{
    QString characters;       // table order: the ASCII block when asked for, then the text
    std::vector<int> advances; // one per character, in pixels
    int fontHeight = 0;       // height of every drawn image
    int ySize = 0;            // rows of every glyph: the smaller of glyph height and font height
    int bpp = 1;
    SampleParams params;
    QFont drawFont;

    // Extra source fonts; all empty for a request without them. Each character's font
    // (MainFontSource, an index into sources, or MissingSource, drawn by the main font), and for
    // each source the height of the images it draws and how many rows its glyphs move down in the
    // cell, so that its baseline meets the main font's, moved by its offset.
    QVector<LoadedFontSource> sources;
    QVector<int> sourceOf;
    QVector<int> sourceHeights;
    QVector<int> sourceShifts;

    // The glyph edits that apply (made for ySize and bpp); null without. The pass hands an
    // edited character's cell instead of its drawn one; editsAdded of the characters, at the
    // end, are there for their edits only. editsNotApplied says why edits given do not apply.
    std::shared_ptr<const GlyphEdits> edits;
    QString editsFile;
    int editsAdded = 0;
    QString editsNotApplied;
};

// One character after drawing. A glyph with no advance has no rows.
struct SampledGlyph
{
    int position = 0; // index in the plan's characters
    QChar character;
    int advance = 0;
    int rows = 0;         // ySize, or 0 when the advance is 0
    QByteArray levels;    // rows x advance levels below 1 << bpp, row after row
    QByteArray coverage;  // the coverage value (0..255) of each of those pixels
    int source = MainFontSource; // the font it was drawn from (see GlyphPlan::sourceOf)
    bool inkCut = false; // the glyph height or vertical offset left some of its ink out
};

// The drawing part of a plan for the characters already in plan.characters: bit depth, font,
// metrics, sampling and every advance, as planGlyphs sets them. Returns Done, or TooLarge with
// the message when a glyph would not fit the tables' u8 fields.
ConversionResult::Status planDrawing(const ConversionRequest &request, GlyphPlan &plan,
                                     QString &message);

// One character's cell as a conversion draws it, before any glyph edit: the pixels the glyph
// pass samples, at the conversion's glyph height, vertical offset, bit depth and coverage, from
// the font the character is drawn from.
struct DrawnCell
{
    QChar character;
    int advance = 0; // its width in pixels; 0 for a character without one
    int rows = 0;    // the cell's rows, the conversion's glyph height (with an advance of 0 too)
    int bpp = 1;
    QByteArray levels; // rows x advance levels below 1 << bpp, row after row
    // The main font's baseline: the cell row just below it (0 when it runs along the cell's top
    // edge, rows along its bottom edge; outside 0..rows when the offset or height moved it out).
    int baseline = 0;
    int source = MainFontSource; // as SampledGlyph::source
    bool missing = false; // no font of the conversion has it: it is drawn by the main font
};

// The drawn cell of ch for the request (its glyph edits left out). Returns Done, or the status
// and message of a request that cannot be drawn.
ConversionResult::Status drawnCellOf(const ConversionRequest &request, QChar ch, DrawnCell &cell,
                                     QString &message);

// The edit that replaces the glyph of code, or null.
const GlyphEdit *glyphEditOf(const GlyphPlan &plan, ushort code);
// What a glyph's comment adds for an edited glyph (" (edited)"), empty for a drawn one.
QString glyphEditNote(const GlyphPlan &plan, ushort code);

// Draws and samples the plan's characters in order and hands each to visit. progress is asked
// before each glyph and stops the pass when it returns false. Returns how many were drawn.
int runGlyphPass(const GlyphPlan &plan, const ConversionProgress &progress,
                 const std::function<void(const SampledGlyph &)> &visit);
// The same for the count characters from position from on (fewer at the plan's end): each drawn
// from its own font and handed over with its position in the plan, as the whole pass draws it.
// Returns the position after the last glyph drawn.
int runGlyphPass(const GlyphPlan &plan, int from, int count, const ConversionProgress &progress,
                 const std::function<void(const SampledGlyph &)> &visit);

// The font of the character at position: MainFontSource, an index into plan.sources or
// MissingSource.
int sourceOfCharacter(const GlyphPlan &plan, int position);

// The characters among the first count of the plan that the font they are drawn from cannot draw
// itself (control characters and surrogate halves aside), in their order.
QString missingCharactersOf(const GlyphPlan &plan, int count);

// With extra sources, the name a glyph's comment gives the font it came from: the family, or the
// file's name, " (missing)" after the main family for a character no font has. Empty without
// extra sources. Never holds a comment's end.
QString glyphSourceNote(const GlyphPlan &plan, int position);

// With glyph edits applied, and with extra sources, the lines of a C comment that name the edits
// file and how many glyphs it gave, then every font of the file (family or file
// name, style, size, offset, rule) and how many characters each gave, and the characters that no
// font has; empty without either.
QString fontSourcesComment(const GlyphPlan &plan, const QFont &mainFont);

// The licence comment of the types this tool defines itself: that the code it writes is the
// user's to use without conditions, and the copyright, licence and licence address that each
// font giving glyphs (the main font, then the sources in their order) states in its file, one line
// each, cut to MaxLicenceNote characters and safe inside a C block comment.
QString licenceComment(const ConversionRequest &request, const GlyphPlan &plan);
constexpr int MaxLicenceNote = 160;
// A font's own text on one line of that comment: white space and line breaks run together, cut
// after MaxLicenceNote characters with "...", control characters escaped, and nothing that ends
// the comment, opens another or (a trigraph) joins the next line; "not stated" when empty.
QString licenceNote(const QString &text);

// The private-use characters among the first drawn of the plan with the glyph names their fonts
// give them (read from the font's file: the request's fontFile for the main font, a source's file,
// or the file fontconfig finds for an installed family).
QVector<SymbolEntry> symbolEntriesOf(const ConversionRequest &request, const GlyphPlan &plan,
                                     int drawn);

// A character for a "%s" of a printf-style format: through its UTF-8 bytes, so an unpaired
// surrogate comes out as the encoder's replacement.
QString printedCharacter(QChar ch);

// Four lower-case hexadecimal digits of a code.
void appendHex4(QString &out, ushort code);
