// The stored-object text: write -> read gives back every part whatever
// characters it holds, leaves what follows the object untouched, and any
// text the reader accepts reads back the same after it is written again.
#include "management/session/storedfilecontent.h"
#include "support/fuzzcheck.h"
#include "support/fuzzinput.h"

using TessaryMan::StoredFileContent;

namespace {

// Compares the same eleven parts that checkWrittenObject sets. A part added to the stored object
// has to be added in both places, or losing it would go unnoticed.
bool sameContent(const StoredFileContent& a, const StoredFileContent& b)
{
    return a.storedIcon() == b.storedIcon() && a.fileType() == b.fileType() && a.sqlData() == b.sqlData() &&
           a.tableData() == b.tableData() && a.joinData() == b.joinData() && a.viewData() == b.viewData() &&
           a.linkData() == b.linkData() && a.autoCommit() == b.autoCommit() && a.sqlMode() == b.sqlMode() &&
           a.isoLevel() == b.isoLevel() && a.version() == b.version();
}

// The written text is not compared with the input, since an accepted text may be written
// differently. What must agree are the two objects read from them.
void checkAcceptedText(const QString& text)
{
    StoredFileContent first;
    QString rest = text;
    {
        // The scope ends before the second read on purpose: hostile input may be refused with an
        // error report, but a report while reading our own output finds no scope alive and aborts
        // the run.
        Fuzz::ReportsAllowed reports;
        const bool accepted = first.setObjectFromBuffer(rest);
        Fuzz::check(!accepted || reports.count() == 0, "a reader that reports an error does not accept the text",
                    [&] { return Fuzz::visible(text) + QStringLiteral("\nreported:\n") + reports.last(); });
        if (!accepted)
            return;
    }
    const QString written = first.getObjectToBuffer();
    StoredFileContent second;
    QString again = written;
    // The left operand runs first and takes the object off the buffer, so isEmpty then sees what
    // the reader left behind.
    Fuzz::check(second.setObjectFromBuffer(again) && again.isEmpty(),
                "the text written from an accepted object reads back whole", [&] { return Fuzz::visible(written); });
    Fuzz::check(sameContent(first, second), "an accepted object survives read -> write -> read",
                [&] { return Fuzz::visible(text) + QStringLiteral("\nwritten as\n") + Fuzz::visible(written); });
}

void checkWrittenObject(FuzzedDataProvider& in)
{
    StoredFileContent object;
    // The casts let through numbers that need not match a named enumerator; these must survive the
    // round trip too.
    object.setStoredIcon(TessaryMan::CvItemType(in.ConsumeIntegral<std::int32_t>()));
    object.setFileType(TessaryMan::FileType(in.ConsumeIntegral<std::int32_t>()));
    object.setSqlData(Fuzz::anyText(in, 40));
    object.setTableData(Fuzz::anyText(in, 40));
    object.setJoinData(Fuzz::anyText(in, 40));
    object.setViewData(Fuzz::anyText(in, 40));
    object.setLinkData(Fuzz::anyText(in, 40));
    object.setAutoCommit(in.ConsumeIntegral<std::int32_t>());
    object.setSqlMode(in.ConsumeIntegral<std::int32_t>());
    object.setIsoLevel(in.ConsumeIntegral<std::int32_t>());
    // Versions above currentVersion are not generated, so the demand below that each written
    // object reads back is not made for them.
    object.setVersion(in.ConsumeIntegralInRange<std::int32_t>(INT32_MIN, StoredFileContent::currentVersion));
    const QString tail = Fuzz::anyText(in, 20);

    const QString written = object.getObjectToBuffer();
    StoredFileContent back;
    // The tail follows with nothing in between and may itself hold control codes, so the reader
    // has to find the end of the object from the object's own text.
    QString buffer = written + tail;
    Fuzz::check(back.setObjectFromBuffer(buffer), "a written object reads back",
                [&] { return Fuzz::visible(written); });
    Fuzz::check(sameContent(object, back), "a written object reads back with every part",
                [&] { return Fuzz::visible(written); });
    Fuzz::check(buffer == tail, "what follows an object stays for the caller",
                [&] { return Fuzz::visible(tail) + QStringLiteral(" became ") + Fuzz::visible(buffer); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::installSilentPrompt();
    // The same bytes serve twice, first as stored text and then as the source of choices for a
    // built object, so one input exercises both directions.
    checkAcceptedText(Fuzz::textOf(data, size));
    FuzzedDataProvider in(data, size);
    checkWrittenObject(in);
    return 0;
}
