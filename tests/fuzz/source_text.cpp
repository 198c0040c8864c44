// Feeds arbitrary bytes to the content check's source reader: the encoding check and normalisation,
// then, for what reads as JSON, the index of field places, and for the rest the text table's rows.
// An author's file, however broken, must give findings, never a crash.
#include "JsonPositions.h"
#include "SourceText.h"

#include "platform/Log.h"
#include "platform/TextTable.h"

#include <cstdint>
#include <string>

using namespace amorelle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    Result<tool::SourceText> source =
        tool::normaliseSourceText(std::string(reinterpret_cast<const char*>(data), size));
    if (!source) return 0;
    (void)tool::positionAt(source->text, source->text.size() / 2);
    if (tool::findJsonSyntaxError(source->text)) {
        (void)readTextTableRows(source->text);
        return 0;
    }
    const tool::JsonPositions positions(source->text);
    for (const char* path : {"", "startIndex", "dialogNodes[0]", "dialogNodes[0].replicas[1].emotion",
                             "a.b[2].c", "lists[0].novels[0].episodes", "[", "].", "x[99999999999999999999]"})
        (void)positions.of(path);
    return 0;
}
