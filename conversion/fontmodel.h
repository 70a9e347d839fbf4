// The font model: every glyph of a conversion with its advance and ink box, the glyphs a lookup
// finds sorted by code with their runs of consecutive codes, and where each ink box lies in the
// bitmaps laid out in code order. Built once after the glyph pass; the writers and the flash
// sizes of every type read it.
#pragma once

#include "coderanges.h"
#include "glyphcrop.h"
#include "glyphpass.h"

#include <QByteArray>

#include <memory>
#include <vector>

// Bytes kept in chunks of a fixed size, so a growing store never copies what it holds and a
// chunk can be given back once everything in it has been used.
class ByteChunks
{
public:
    // Keeps size bytes (at most ChunkBytes) in one piece; returns where they are.
    qint64 append(const uchar *data, int size);
    const uchar *at(qint64 place) const;
    // The size bytes at place are not needed any more; a chunk whose bytes are all released is
    // freed.
    void release(qint64 place, int size);

    static constexpr int ChunkBytes = 1 << 20;

private:
    struct Free
    {
        void operator()(uchar *data) const;
    };
    static uchar *allocate();

    struct Chunk
    {
        std::unique_ptr<uchar, Free> data;
        int used = 0;
        int live = 0;
    };
    std::vector<Chunk> m_chunks;
};

class FontModel
{
public:
    // What the model keeps of each glyph besides its code and advance: its ink box; for a glyph
    // a lookup finds also the levels of that box packed at the font's bpp, and the row-preview
    // class of each of those pixels.
    enum Content {
        Metrics = 0,
        InkBoxes = 1,
        InkBitmaps = 2 | InkBoxes,
        InkPreview = 4 | InkBitmaps
    };

    struct Glyph
    {
        ushort code = 0;
        int advance = 0;
        int rows = 0; // the plan's ySize, or 0 without an advance
        bool found = true; // a lookup finds it (foundByLookup)
        GlyphBox box; // empty until the glyph has been drawn, for a glyph without ink, and
                      // without InkBoxes
        qint64 bitmap = -1; // where its packed ink box is kept
        qint64 preview = -1;
    };

    // A model of the plan's characters, each with its measured advance; the ink follows as the
    // glyph pass draws them. Ink boxes are what every type's flash size needs.
    FontModel(const GlyphPlan &plan, bool includeAscii, int content = InkBoxes);

    // The glyphs in table order, as the glyph pass hands them over.
    void add(const SampledGlyph &glyph);
    int added() const { return m_added; }
    int planned() const { return m_planned; }
    bool complete() const { return m_added == m_planned; }
    // Ends the model after the glyph pass with the glyphs drawn (fewer than planned after a
    // cancel) and lays out the lookup order. Called once.
    void finish(int drawn);

    // The plan the model was made from; it outlives the model.
    const GlyphPlan &plan() const { return *m_plan; }
    int bpp() const { return m_bpp; }
    int ySize() const { return m_ySize; }
    bool includeAscii() const { return m_includeAscii; }

    // Table order: every planned glyph until finish(), the drawn ones after it.
    const std::vector<Glyph> &glyphs() const { return m_glyphs; }

    // After finish(): the glyphs a lookup finds, as indexes into glyphs() sorted by code; their
    // runs of consecutive codes (firstGlyph counts in this order); the offset of each one's ink
    // box in the bitmaps of every ink box in this order (0 for a glyph without ink), the size
    // of those bitmaps, the last offset of a box and the largest box.
    const std::vector<int> &byCode() const { return m_byCode; }
    int foundCount() const { return int(m_byCode.size()); }
    const Glyph &foundGlyph(int i) const { return m_glyphs[size_t(m_byCode[size_t(i)])]; }
    const std::vector<CodeRange> &runs() const { return m_runs; }
    qint64 bitmapOffset(int i) const { return m_offsets[size_t(i)]; }
    qint64 bitmapBytes() const { return m_bitmapBytes; }
    qint64 lastBitmapOffset() const { return m_lastOffset; }
    int largestBitmap() const { return m_largestBitmap; }
    int leftOut() const { return int(m_glyphs.size() - m_byCode.size()); } // drawn, never found

    // Bytes of a glyph's packed ink box, rows padded to whole bytes.
    int bitmapSize(const Glyph &glyph) const;
    // The packed ink box of a glyph a lookup finds (InkBitmaps), and its release once a writer
    // has used it for the last time.
    const uchar *bitmap(const Glyph &glyph) const;
    void releaseBitmap(const Glyph &glyph);
    // The row-preview class of each pixel of a found glyph's ink box, row after row: the index
    // of its previewChar in ".+%@" (InkPreview).
    void previewClasses(const Glyph &glyph, QByteArray &classes) const;

private:
    void keepPreview(Glyph &glyph, const SampledGlyph &sampled);

    const GlyphPlan *m_plan;
    int m_bpp = 1;
    int m_ySize = 0;
    bool m_includeAscii = true;
    int m_content = Metrics;
    int m_planned = 0;
    int m_added = 0;
    std::vector<Glyph> m_glyphs;
    ByteChunks m_bitmaps;
    ByteChunks m_previews;
    uchar m_levelClass[16] = {}; // the preview class most pixels of each level have
    std::vector<uchar> m_previewBuffer; // one glyph's classes while they are worked out

    std::vector<int> m_byCode;
    std::vector<CodeRange> m_runs;
    std::vector<qint64> m_offsets;
    qint64 m_bitmapBytes = 0;
    qint64 m_lastOffset = 0;
    int m_largestBitmap = 0;
};

// Draws and samples count glyphs of the plan from position from on (fewer at its end) into the
// model, so a window can spread the pass over several turns of its event loop. Returns the
// position after the last glyph drawn.
int addGlyphs(FontModel &model, const GlyphPlan &plan, int from, int count);
