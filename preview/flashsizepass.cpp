// The size pass of the preview.
#include "flashsizepass.h"

#include "conversiondriver.h"

// Runs one conversion's glyph pass in slices into a single font model and reads the flash of the
// output types from it. start() plans and creates the model, step() is then called until
// complete() holds, and size() answers from stored results or, before the end, from the model
// directly. The model pointer doubles as the started flag: without it step() does nothing and the
// progress queries report zero or false.
FlashSizePass::FlashSizePass() = default;
FlashSizePass::~FlashSizePass() = default;

ConversionResult::Status FlashSizePass::start(const ConversionRequest &request, QString &message)
{
    clear();
    ConversionRequest sized = request;
    sized.fontName = QStringLiteral("preview"); // the name takes no flash of its own
    const ConversionResult::Status status = planGlyphs(sized, m_plan, message);
    if (status == ConversionResult::Status::Done)
        m_model = std::make_unique<FontModel>(m_plan, sized.includeAscii, flashSizeContent());
    return status;
}

void FlashSizePass::clear()
{
    m_model.reset();
    m_sizes.clear();
    m_plan = GlyphPlan();
    m_position = 0;
}

void FlashSizePass::step(int count)
{
    if (!m_model || m_model->complete())
        return;
    m_position = addGlyphs(*m_model, m_plan, m_position, count);
    if (m_model->complete()) {
        m_model->finish(m_model->added());
        // Worked out once: a compressed type codes every glyph for its size.
        for (const FontTypeInfo *type : fontTypes())
            m_sizes.push_back(type->flashSize(*m_model, PointerBytes));
    }
}

bool FlashSizePass::complete() const
{
    return m_model && m_model->complete();
}

int FlashSizePass::added() const
{
    return m_model ? m_model->added() : 0;
}

int FlashSizePass::planned() const
{
    return m_model ? m_model->planned() : 0;
}

bool FlashSizePass::knows(size_t index) const
{
    const std::vector<const FontTypeInfo *> &types = fontTypes();
    return m_model && index < types.size()
        && (m_model->complete() || types[index]->sizeContent == FontModel::Metrics);
}

FlashSize FlashSizePass::size(size_t index) const
{
    // m_sizes is filled only at completion; before that the index falls through to knows(), and a
    // type not yet known gets a default FlashSize.
    if (index < m_sizes.size())
        return m_sizes[index];
    if (!knows(index))
        return FlashSize();
    return fontTypes()[index]->flashSize(*m_model, PointerBytes);
}
