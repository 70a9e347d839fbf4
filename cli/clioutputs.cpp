// What a run of the command line writes.
#include "clioutputs.h"

#include "depfile.h"
#include "filepair.h"
#include "fonttype.h"
#include "samefile.h"
#include "symbolsheader.h"

#include <QDir>
#include <QFileInfo>

namespace Cli {

// Works out where the files of a command-line run go, finds paths that would overwrite an input or
// one another, and reports the result of writing them as one set. The functions share no state:
// they take CliOptions or finished WholeFile objects and return text or a flag. The path checks
// need only names, while writeOutputs expects files that already hold their content. A source path
// of "-" means standard output, from which no neighbouring path can be derived.
QString imagePath(const CliOptions &options)
{
    if (options.binOutput)
        return *options.binOutput;
    // --bin-output is looked at first, so it still applies when the source goes to standard
    // output. Without it there is no source file to place the image beside, and the empty result
    // makes outputClash leave the image out.
    if (!options.output || *options.output == QLatin1String("-"))
        return QString();
    return imagePathForSource(*options.output);
}

QString outputClash(const CliOptions &options, const QString &image,
                    const QString &glyphEdits, const QString &besideSymbols)
{
    // "-" is left out for the source and the icons' header, because standard output is no file
    // that could replace another. The third field holds the words the clash message can use for
    // the path.
    QVector<NamedPath> outputs;
    if (options.output && *options.output != QLatin1String("-"))
        outputs.append({ *options.output, NamedPath::Kind::File, QStringLiteral("the source (-o)"),
                         QString() });
    if (!image.isEmpty())
        outputs.append({ image, NamedPath::Kind::File,
                         options.binOutput ? QStringLiteral("the flash image (--bin-output)")
                                           : QStringLiteral("the flash image"),
                         QString() });
    if (options.depfile)
        outputs.append({ *options.depfile, NamedPath::Kind::File,
                         QStringLiteral("the dependency file (--depfile)"), QString() });
    if (options.symbolsHeader && *options.symbolsHeader != QLatin1String("-"))
        outputs.append({ *options.symbolsHeader, NamedPath::Kind::File,
                         QStringLiteral("the icons' header (--symbols-header)"), QString() });
    QVector<NamedPath> inputs;
    const auto input = [&inputs](const std::optional<QString> &path, const char *words) {
        if (path && *path != QLatin1String("-"))
            inputs.append({ *path, NamedPath::Kind::File, QString::fromLatin1(words), QString() });
    };
    input(options.configFile, "the settings file (--config)");
    input(options.textFile, "the text file (--text-file)");
    input(options.fontFile, "the font file (--font-file)");
    // The path passed in counts whether it came from the option or from the settings;
    // options.glyphEdits only chooses which of the two the message names.
    if (!glyphEdits.isEmpty())
        inputs.append({ glyphEdits, NamedPath::Kind::File,
                        options.glyphEdits ? QStringLiteral("the glyph edits file (--glyph-edits)")
                                           : QStringLiteral("the glyph edits file (GlyphEdits)"),
                        QString() });
    for (const FontSource &source : options.fontSources) {
        if (!source.file.isEmpty())
            inputs.append({ source.file, NamedPath::Kind::File,
                            QStringLiteral("the font file (--add-font)"), QString() });
    }
    // Each --chars-from path is passed as Kind::Folder, even when it is a single file; isDir()
    // affects only the wording.
    for (const QString &path : options.charsFrom)
        inputs.append({ path, NamedPath::Kind::Folder,
                        QFileInfo(path).isDir() ? QStringLiteral("the folder (--chars-from)")
                                                : QStringLiteral("the file (--chars-from)"),
                        QString() });
    std::optional<OutputClash> clash = findOutputClash(outputs, inputs);
    // The icons' header beside the source is written when the font holds icons (which the glyph
    // edits can add), and an input is never replaced by it.
    if (!clash && !options.symbolsHeader && !besideSymbols.isEmpty())
        clash = findOutputClash({ { besideSymbols, NamedPath::Kind::File,
                                    QStringLiteral("the icons' header"), QString() } },
                                inputs);
    return clash ? clash->english() + QStringLiteral("; nothing written") : QString();
}

bool writeOutputs(const QVector<Output> &outputs, const QStringList &removals, QString &problem)
{
    using Status = FileSetWrite::Status;
    // The files keep the order of outputs, so the index that commitFileSet reports can be used on
    // either list. A negative index points to no output, and the message then says "a file".
    QVector<WholeFile *> files;
    for (const Output &output : outputs)
        files.append(output.file);
    const FileSetWrite set = commitFileSet(files, removals);
    const QString failed = set.index >= 0 ? outputs.at(set.index).name : QStringLiteral("a file");
    switch (set.status) {
    case Status::Written:
        return true;
    case Status::StageFailed:
        problem = QStringLiteral("cannot write %1: %2").arg(failed, set.error.english);
        // The suffix depends on the set. With a source and an image, a failure at index 0 says the
        // image was left as it was, and one at index 1 says nothing was written. A single output
        // gets no suffix, as the message already covers it all.
        if (outputs.size() == 2 && set.index == 0 && outputs.at(1).image)
            problem += QStringLiteral("; the flash image was left as it was");
        else if (outputs.size() > 1)
            problem += QStringLiteral("; nothing written");
        break;
    case Status::CommitFailed: {
        if (outputs.size() == 1) {
            problem = QStringLiteral("cannot write %1: %2").arg(failed, set.error.english);
            break;
        }
        if (outputs.size() == 2 && set.index == 1 && outputs.at(1).image) {
            // The image is put in place first: nothing was replaced.
            problem = QStringLiteral("cannot write %1: %2; nothing written")
                          .arg(failed, set.error.english);
            break;
        }
        // From here the message names the whole set instead of the one that failed. Standard
        // output is skipped because it is not put in place. takeLast() needs at least one name, so
        // one output must be a real file. Three names a, b and c are joined as "a, b and c".
        QStringList names;
        for (const Output &output : outputs) {
            if (!output.file->isStandardOutput())
                names << output.name;
        }
        const QString last = names.takeLast();
        problem = QStringLiteral("cannot put %1 in place: %2; the files already there were left "
                                 "as they were")
                      .arg(names.isEmpty() ? last
                                           : names.join(QStringLiteral(", "))
                                  + QStringLiteral(" and ") + last,
                           set.error.english);
        break;
    }
    // Some files were already replaced when the failure came, so the message lists them, yet the
    // run still counts as failed. The paths in set.replaced are quoted here, whereas an Output's
    // name comes ready for messages.
    case Status::Mixed: {
        QStringList replaced;
        for (const QString &path : set.replaced)
            replaced << quoted(path);
        problem = QStringLiteral("cannot put %1 in place: %2; %3 %4 written")
                      .arg(failed, set.error.english, replaced.join(QStringLiteral(", ")),
                           replaced.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
        break;
    }
    }
    return false;
}

QString symbolsHeaderPath(const CliOptions &options, const QString &fontName)
{
    // "-" is returned unchanged, so callers must test for it before using the result as a file
    // path.
    if (options.symbolsHeader)
        return *options.symbolsHeader;
    if (!options.output || *options.output == QLatin1String("-"))
        return QString();
    // The header takes only its folder from the source, and its name from the font: with -o
    // gen/font.c it lands in gen.
    return QFileInfo(*options.output).dir().filePath(symbolsHeaderFileName(fontName));
}

QString cleanPath(const QString &path)
{
    // absoluteFilePath() also works for a file that does not exist yet, where a canonical path
    // would be empty. The cleaning is done on the text alone, so symbolic links stay: in /work,
    // "out/../font.c" becomes "/work/font.c".
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool writesImage(FontType type)
{
    // A settings value that matches no type gives a null info and so counts as writing no image.
    const FontTypeInfo *info = fontTypeInfo(type);
    return info && info->writesImage;
}

QString binOutputMisuse()
{
    // The list is built from the type table, so a type added there with writesImage set appears in
    // the message without a change here.
    QStringList keywords;
    for (const FontTypeInfo *type : fontTypes()) {
        if (type->writesImage)
            keywords << QStringLiteral("--type ") + QLatin1String(type->keyword);
    }
    return QStringLiteral("--bin-output is for the types that write a flash image (%1)")
        .arg(keywords.join(QStringLiteral(", ")));
}

QByteArray dependencyFileText(const CliOptions &options, const QStringList &outputs,
                              const CharCollection &collection, const QString &glyphEdits,
                              QString &problem)
{
    QStringList inputs;
    if (options.configFile)
        inputs << *options.configFile;
    // Text from standard input has no file that a build could check for changes, so it is not
    // named as a dependency.
    if (options.textFile && *options.textFile != QLatin1String("-"))
        inputs << *options.textFile;
    inputs << collection.inputs;
    if (options.fontFile)
        inputs << *options.fontFile;
    for (const FontSource &source : options.fontSources) {
        if (!source.file.isEmpty())
            inputs << source.file;
    }
    if (!glyphEdits.isEmpty())
        inputs << glyphEdits;
    QString why;
    const QByteArray rule = dependencyRule(outputs, inputs, &why);
    // An empty rule is the sign of failure, for the caller as well. options.depfile is
    // dereferenced without a test, so this function must only be called when --depfile was given.
    if (rule.isEmpty())
        problem = QStringLiteral("cannot write the dependency file %1: %2")
                      .arg(quoted(*options.depfile), why);
    return rule;
}

} // namespace Cli
