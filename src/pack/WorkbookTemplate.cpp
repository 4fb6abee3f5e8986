#include "pack/WorkbookTemplate.h"

#include <algorithm>

#include "app/AtomicFile.h"
#include "pack/ProgramColumns.h"
#include "pack/WorkbookWriter.h"

namespace {

const char* const kSheets[] = {"Devices", "Signals", "DataExport"};

// Notes are plain text: the Markdown code marks go.
std::string Plain(const std::string& markdown) {
    std::string text = markdown;
    text.erase(std::remove(text.begin(), text.end(), '`'), text.end());
    return text;
}

// "Devices sheet, the link (one per ...):" names the level "the link".
std::string LevelName(const std::string& heading) {
    std::string name = heading.substr(heading.find(", ") + 2);
    name.erase(std::min(name.find(" ("), name.find(':')));
    return name;
}

std::string FeedText(const ColumnFeed& feed) {
    std::string text = (feed.protocols.empty() ? "" : feed.protocols + ", ") + LevelName(feed.level.heading) + ": " +
                       feed.member + " (" + feed.column + "); " + feed.type;
    if (!feed.values.empty()) {
        text += "; " + feed.values;
    }
    if (!feed.defaultText.empty()) {
        text += "; default " + feed.defaultText;
    }
    return Plain(text + "." + (feed.meaning.empty() ? "" : " " + feed.meaning));
}

bool Reads(const ColumnFeed& feed, const std::string& sheet, const std::string& column) {
    return feed.level.sheet == sheet &&
           std::find(feed.columns.begin(), feed.columns.end(), column) != feed.columns.end();
}

// The values of a column when every member it feeds takes it as its own
// value and allows only fixed values; empty otherwise.
std::vector<std::string> Choices(const std::string& sheet, const std::string& column,
                                 const std::vector<ColumnFeed>& feeds) {
    std::vector<std::string> choices;
    for (const ColumnFeed& feed : feeds) {
        if (!Reads(feed, sheet, column)) {
            continue;
        }
        if (feed.choices.empty() || (column != feed.member && column != feed.alias)) {
            return {};
        }
        for (const std::string& choice : feed.choices) {
            if (std::find(choices.begin(), choices.end(), choice) == choices.end()) {
                choices.push_back(choice);
            }
        }
    }
    return choices;
}

// The columns of a sheet: the program's own first, then every column a
// member reads, in the order of the column tables; not those the program
// fills in itself.
std::vector<std::string> Columns(const std::string& sheet, const std::vector<ColumnFeed>& feeds) {
    std::vector<std::string> columns;
    for (const ProgramColumn& column : ProgramColumns::OfSheet(sheet)) {
        if (*column.meaning == '\0') {
            columns.push_back(column.name);
        }
    }
    const std::size_t filled = columns.size();
    const auto add = [&columns](const std::string& column) {
        if (std::find(columns.begin(), columns.end(), column) == columns.end()) {
            columns.push_back(column);
        }
    };
    for (const ProgramColumn& column : ProgramColumns::OfSheet(sheet)) {
        add(column.name);
    }
    for (const ColumnFeed& feed : feeds) {
        if (feed.level.sheet == sheet) {
            std::for_each(feed.columns.begin(), feed.columns.end(), add);
        }
    }
    columns.erase(columns.begin(), columns.begin() + static_cast<std::ptrdiff_t>(filled));
    return columns;
}

}  // namespace

std::string WorkbookTemplate::Note(const std::string& sheet, const std::string& column,
                                   const std::vector<ColumnFeed>& feeds) {
    std::string note;
    const auto add = [&note](const std::string& paragraph) { note += (note.empty() ? "" : "\n") + paragraph; };
    for (const ProgramColumn& program : ProgramColumns::OfSheet(sheet)) {
        if (column == program.name && *program.meaning != '\0') {
            add(program.meaning);
        }
    }
    for (const ColumnFeed& feed : feeds) {
        if (Reads(feed, sheet, column)) {
            add(FeedText(feed));
        }
    }
    return note;
}

std::vector<SheetSource> WorkbookTemplate::Sheets(const std::string& schemasFolder) {
    const ColumnDocs docs(schemasFolder);
    std::vector<SheetSource> sheets;
    for (const char* name : kSheets) {
        SheetSource sheet{name, {Columns(name, docs.Feeds())}, {}, {}};
        for (const std::string& column : sheet.rows.front()) {
            sheet.notes.push_back(Note(name, column, docs.Feeds()));
            sheet.choices.push_back(Choices(name, column, docs.Feeds()));
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

void WorkbookTemplate::Write(const std::string& schemasFolder, const std::string& path) {
    const std::vector<SheetSource> sheets = Sheets(schemasFolder);
    // The workbook library rewrites the staged file, which is then put in
    // place whole.
    AtomicFile file(path);
    WorkbookWriter::Write(file.TemporaryPathGet(), sheets);
    file.Commit();
}
