#include "platform/flexgrid/celltexts.h"

#include <algorithm>

namespace PlatformFlexGrid {

namespace {

bool latin1Only(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Puts `count` characters from `first` at `at` of `buffer`, each converted
// to the buffer's kind (a Latin-1 byte or a UTF-16 unit).
template <typename To, typename From>
void insertConverted(std::vector<To>& buffer, size_t at, const From* first, size_t count)
{
    const auto gap = buffer.insert(buffer.begin() + qsizetype(at), count, To());
    std::transform(first, first + count, gap, [](From c) { return To(c); });
}

template <typename To, typename From>
void overwriteConverted(std::vector<To>& buffer, size_t at, const From* first, size_t count)
{
    std::transform(first, first + count, buffer.begin() + qsizetype(at), [](From c) { return To(c); });
}

}  // namespace

// The rows of one block: their texts back to back, row after row, and the
// end of every cell in that buffer, as 16-bit numbers until the texts pass
// 65,535 characters. While every text of the block is Latin-1 (as most
// results are) the texts take a byte a character; the first other character
// widens the block's texts to UTF-16.
class CellTexts::Block {
public:
    int rows() const { return rows_; }

    QString cell(size_t i) const
    {
        const quint32 from = start(i);
        const qsizetype length = end(i) - from;
        if (latin1_)
            return QString::fromLatin1(reinterpret_cast<const char*>(latin1Text_.data()) + from, length);
        return QString(reinterpret_cast<const QChar*>(text_.data()) + from, length);
    }

    void replace(size_t i, QStringView text)
    {
        if (latin1_ && !latin1Only(text))
            widen();
        const quint32 from = start(i);
        const quint32 to = end(i);
        fit(textSize() - (to - from) + size_t(text.size()));
        withText([&](auto& buffer) {
            const auto* units = text.utf16();
            const auto size = size_t(text.size());
            const auto kept = std::min<size_t>(to - from, size);
            overwriteConverted(buffer, from, units, kept);
            if (size > kept)
                insertConverted(buffer, from + kept, units + kept, size - kept);
            else
                buffer.erase(buffer.begin() + qsizetype(from + kept), buffer.begin() + qsizetype(to));
        });
        shiftEnds(i, qint64(text.size()) - (to - from));
    }

    // Inserts a row at `at` holding the first `cols` cells of row `sourceRow`
    // of `source`, which has `sourceCols` columns; cells past those are empty.
    void insertRow(int at, int cols, const Block* source = nullptr, int sourceRow = 0, int sourceCols = 0)
    {
        const int copied = source ? std::min(cols, sourceCols) : 0;
        const size_t sourceFirst = size_t(sourceRow) * size_t(sourceCols);
        const quint32 sourceStart = source ? source->start(sourceFirst) : 0;
        const quint32 sourceEnd = source ? source->start(sourceFirst + size_t(copied)) : 0;
        const size_t first = size_t(at) * size_t(cols);
        const quint32 offset = start(first);
        if (source && latin1_ && !source->latin1_)
            widen();
        fit(textSize() + (sourceEnd - sourceStart));
        if (source) {
            withText([&](auto& buffer) {
                source->withText([&](const auto& from) {
                    insertConverted(buffer, offset, from.data() + sourceStart, sourceEnd - sourceStart);
                });
            });
        }
        shiftEnds(first, sourceEnd - sourceStart);
        withEnds([&](auto& ends) {
            using End = typename std::decay_t<decltype(ends)>::value_type;
            const auto place = ends.insert(ends.begin() + qsizetype(first), size_t(cols), End(offset + sourceEnd - sourceStart));
            for (int c = 0; c < copied; ++c)
                place[c] = End(offset + source->end(sourceFirst + size_t(c)) - sourceStart);
        });
        ++rows_;
    }

    // Drops the rows from `from` on.
    void truncate(int from, int cols)
    {
        const size_t kept = size_t(from) * size_t(cols);
        const quint32 length = start(kept);
        withText([&](auto& buffer) { buffer.resize(length); });
        withEnds([&](auto& ends) { ends.resize(kept); });
        rows_ = from;
    }

    void clear()
    {
        std::vector<uchar>().swap(latin1Text_);
        std::vector<char16_t>().swap(text_);
        latin1_ = true;
        narrowEnds_.assign(narrowEnds_.size() + wideEnds_.size(), 0);
        std::vector<quint32>().swap(wideEnds_);
        wide_ = false;
    }

    // Takes as much room as `other` fills: rows of a result come alike, so
    // a block filled row by row rarely has to move its texts as it grows.
    void reserveLike(const Block& other)
    {
        const size_t size = other.textSize();
        withText([&](auto& buffer) { buffer.reserve(size); });
        if (other.wide_)
            wideEnds_.reserve(other.wideEnds_.size());
        else
            narrowEnds_.reserve(other.narrowEnds_.size());
    }

    void trim()
    {
        latin1Text_.shrink_to_fit();
        text_.shrink_to_fit();
        narrowEnds_.shrink_to_fit();
        wideEnds_.shrink_to_fit();
    }

private:
    template <typename Change>
    void withEnds(Change change)
    {
        if (wide_)
            change(wideEnds_);
        else
            change(narrowEnds_);
    }

    template <typename Change>
    void withText(Change change)
    {
        if (latin1_)
            change(latin1Text_);
        else
            change(text_);
    }

    template <typename Read>
    void withText(Read read) const
    {
        if (latin1_)
            read(latin1Text_);
        else
            read(text_);
    }

    size_t textSize() const { return latin1_ ? latin1Text_.size() : text_.size(); }

    void widen()
    {
        text_.assign(latin1Text_.begin(), latin1Text_.end());
        std::vector<uchar>().swap(latin1Text_);
        latin1_ = false;
    }

    quint32 end(size_t i) const { return wide_ ? wideEnds_[i] : narrowEnds_[i]; }
    // Where cell `i` starts; past the last cell, the end of the texts.
    quint32 start(size_t i) const { return i == 0 ? 0 : end(i - 1); }

    // Switches to wide ends before the texts grow to `size` characters if
    // narrow ones cannot hold that.
    void fit(size_t size)
    {
        if (wide_ || size <= 0xffff)
            return;
        wideEnds_.assign(narrowEnds_.begin(), narrowEnds_.end());
        std::vector<quint16>().swap(narrowEnds_);
        wide_ = true;
    }

    void shiftEnds(size_t from, qint64 by)
    {
        if (by == 0)
            return;
        withEnds([&](auto& ends) {
            using End = typename std::decay_t<decltype(ends)>::value_type;
            for (size_t i = from; i < ends.size(); ++i)
                ends[i] = End(ends[i] + by);
        });
    }

    bool latin1_ = true;
    std::vector<uchar> latin1Text_;
    std::vector<char16_t> text_;
    std::vector<quint16> narrowEnds_;
    std::vector<quint32> wideEnds_;
    bool wide_ = false;
    int rows_ = 0;
};

CellTexts::CellTexts() = default;
CellTexts::~CellTexts() = default;

void CellTexts::setRows(int rows)
{
    if (rows < rows_) {
        blocks_.resize(size_t((rows + blockRows - 1) / blockRows));
        if (!blocks_.empty())
            blocks_.back().truncate(rows - int(blocks_.size() - 1) * blockRows, cols_);
        rows_ = rows;
        return;
    }
    for (; rows_ < rows; ++rows_) {
        if (rows_ % blockRows == 0) {
            blocks_.emplace_back();
            if (blocks_.size() > 1) {
                settle(blocks_.size() - 2);
                blocks_.back().reserveLike(blocks_[blocks_.size() - 2]);
            }
        }
        blocks_.back().insertRow(blocks_.back().rows(), cols_);
    }
}

void CellTexts::setCols(int cols)
{
    if (cols == cols_)
        return;
    for (Block& block : blocks_) {
        Block changed;
        for (int row = 0; row < block.rows(); ++row)
            changed.insertRow(row, cols, &block, row, cols_);
        block = std::move(changed);
    }
    cols_ = cols;
    for (size_t block = 0; block + 1 < blocks_.size(); ++block)
        settle(block);
}

void CellTexts::insertRow(int row)
{
    if (row == rows_) {
        setRows(rows_ + 1);
        return;
    }
    auto index = size_t(row / blockRows);
    blocks_[index].insertRow(row % blockRows, cols_);
    // The block's last row moves on to the front of the next, block by block.
    for (; blocks_[index].rows() > blockRows; ++index) {
        if (index + 1 == blocks_.size())
            blocks_.emplace_back();
        blocks_[index + 1].insertRow(0, cols_, &blocks_[index], blockRows, cols_);
        blocks_[index].truncate(blockRows, cols_);
        settle(index);
    }
    settle(index);
    ++rows_;
}

QString CellTexts::text(int row, int col) const
{
    if (row < 0 || row >= rows_ || col < 0 || col >= cols_)
        return {};
    return blocks_[size_t(row / blockRows)].cell(size_t(row % blockRows) * size_t(cols_) + size_t(col));
}

void CellTexts::setText(int row, int col, QStringView text)
{
    const auto index = size_t(row / blockRows);
    blocks_[index].replace(size_t(row % blockRows) * size_t(cols_) + size_t(col), text);
    settle(index);
}

void CellTexts::clear()
{
    for (Block& block : blocks_)
        block.clear();
}

void CellTexts::settle(size_t block)
{
    if (block + 1 < blocks_.size())
        blocks_[block].trim();
}

}  // namespace PlatformFlexGrid
