// Refusals of conversion requests that would give a file that does not compile, lines injected
// into it, or blank glyphs.
#include "requestcheck.h"

#include "fixedtext.h"
#include "fonttype.h"

namespace {

// C keywords, C89 to C23, ended by nullptr like every other list of names here.
const char *const keywords[] = {
    "auto", "break", "case", "char", "const", "continue", "default", "do", "double", "else", "enum",
    "extern", "float", "for", "goto", "if", "inline", "int", "long", "register", "restrict",
    "return", "short", "signed", "sizeof", "static", "struct", "switch", "typedef", "union",
    "unsigned", "void", "volatile", "while", "_Alignas", "_Alignof", "_Atomic", "_BitInt", "_Bool",
    "_Complex", "_Decimal128", "_Decimal32", "_Decimal64", "_Generic", "_Imaginary", "_Noreturn",
    "_Static_assert", "_Thread_local", "alignas", "alignof", "bool", "constexpr", "false",
    "nullptr", "static_assert", "thread_local", "true", "typeof", "typeof_unqual", nullptr,
};

// The names that <string.h> declares with the C libraries of the desktop (glibc) and of the usual
// embedded toolchains (newlib), in their default modes and with _GNU_SOURCE: the standard's own
// (C99 to C23), then those of POSIX and the BSD and GNU extensions, with <strings.h>, which
// glibc's <string.h> includes.
const char *const stringHeaderNames[] = {
    "size_t", "memcpy", "memmove", "memset", "memcmp", "memchr", "strcpy", "strncpy", "strcat",
    "strncat", "strcmp", "strncmp", "strcoll", "strxfrm", "strchr", "strrchr", "strcspn", "strspn",
    "strpbrk", "strstr", "strtok", "strlen", "strerror", "memccpy", "strdup", "strndup",
    "memset_explicit", "memcpy_s", "memmove_s", "memset_s", "strcpy_s", "strncpy_s", "strcat_s",
    "strncat_s", "strtok_s", "strerror_s", "strerrorlen_s", "strnlen_s", "rsize_t", "errno_t",
    "strnlen", "strtok_r", "strerror_r", "strerror_l", "strcoll_l", "strxfrm_l", "strsignal",
    "stpcpy", "stpncpy", "strsep", "strlcpy", "strlcat", "locale_t", "bcmp", "bcopy", "bzero",
    "explicit_bzero", "index", "rindex", "ffs", "ffsl", "ffsll", "strcasecmp", "strncasecmp",
    "strcasecmp_l", "strncasecmp_l", "mempcpy", "memmem", "memrchr", "rawmemchr", "strchrnul",
    "strcasestr", "strverscmp", "strfry", "memfrob", "basename", "sigabbrev_np", "sigdescr_np",
    "strlwr", "strupr", "timingsafe_bcmp", "timingsafe_memcmp", "_strdup_r", "_strndup_r",
    "_strerror_r", "strerrordesc_np", "strerrorname_np", "fls", "flsl", "flsll", "strnstr",
    // what newlib's <string.h> brings with it from <sys/reent.h>, <wchar.h> and <newlib.h>
    "wint_t", "HAVE_INITFINI_ARRAY", "_impure_ptr", "_global_impure_ptr", "_reclaim_reent",
    "_off_t", "_off64_t", "_fpos_t", "_ssize_t", "_mbstate_t", "_flock_t", "_iconv_t", nullptr,
};

// The macros without a leading underscore that gcc predefines in its default (GNU) modes on
// Linux: with -std=gnu11 a font called "linux" would be the number 1.
const char *const predefinedMacros[] = { "linux", "unix", "i386", nullptr };

// The names a standard header that a type's file includes declares.
const char *const *standardHeaderNames(const char *header)
{
    if (qstrcmp(header, "string.h") == 0)
        return stringHeaderNames;
    Q_ASSERT_X(false, "standardHeaderNames", header);
    return nullptr;
}

bool isIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const ushort c = name.at(i).unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

// Whether name is in a list ended by nullptr.
bool isListed(const QString &name, const char *const *list)
{
    for (; list && *list; ++list) {
        if (name == QLatin1String(*list))
            return true;
    }
    return false;
}

ConversionResult refusal(const QString &message)
{
    ConversionResult result;
    result.status = ConversionResult::Status::InvalidRequest;
    result.message = message;
    return result;
}

} // namespace

QString fontNameProblem(const QString &name, FontType type)
{
    const QString shown = printableText(name);
    if (!isIdentifier(name))
        return QStringLiteral("字体名“%1”不是C语言标识符：只能由英文字母、数字和下划线组成，且不能以"
                              "数字开头/The font name \"%1\" is not a C identifier: it may hold "
                              "only letters A-Z and a-z, digits and underscores, and may not "
                              "start with a digit")
            .arg(shown);
    if (isListed(name, keywords))
        return QStringLiteral("字体名“%1”是C语言关键字/The font name \"%1\" is a C keyword")
            .arg(shown);
    const FontTypeInfo *info = fontTypeInfo(type);
    if (!info)
        info = fontTypes().front();
    if (isListed(name, FixedText::frameNames) || isListed(name, info->reservedNames))
        return QStringLiteral("字体名“%1”已被生成的文件使用/The font name \"%1\" is a name the "
                              "generated file already uses")
            .arg(shown);
    if (isListed(name, predefinedMacros))
        return QStringLiteral("字体名“%1”是编译器预定义的宏/The font name \"%1\" is a macro that "
                              "gcc predefines in its default (GNU) mode")
            .arg(shown);
    // C reserves the names that begin with two underscores or with an underscore and a capital
    // letter for the compiler and its library, which use them for their own macros and keywords
    // (_STDDEF_H, _SIZE_T, __GNUC__, __inline), differing by toolchain.
    if (name.size() > 1 && name.at(0) == QLatin1Char('_')
        && (name.at(1) == QLatin1Char('_') || (name.at(1) >= QLatin1Char('A') && name.at(1) <= QLatin1Char('Z'))))
        return QStringLiteral("字体名“%1”以两个下划线或下划线加大写字母开头，这样的名字由C语言保留给"
                              "编译器和库/The font name \"%1\" begins with two underscores or "
                              "an underscore and a capital letter: C reserves such names for the "
                              "compiler and its library")
            .arg(shown);
    for (const char *const *header = info->standardHeaders; header && *header; ++header) {
        if (isListed(name, standardHeaderNames(*header)))
            return QStringLiteral("字体名“%1”是生成的文件所包含的<%2>中的名字/The font name \"%1\" "
                                  "is a name from <%2>, which the generated file includes")
                .arg(shown, QLatin1String(*header));
    }
    return QString();
}

std::optional<ConversionResult> refusedRequest(const ConversionRequest &request)
{
    const QString nameProblem = fontNameProblem(request.fontName, request.type);
    if (!nameProblem.isEmpty())
        return refusal(nameProblem);
    const QString family = request.font.family();
    if (hasControlCharacter(family))
        return refusal(QStringLiteral("字体族名“%1”含有换行符或其他控制字符/The font family \"%1\" "
                                      "holds a line break or another control character")
                           .arg(printableText(family)));
    const QString style = request.font.styleName();
    if (hasControlCharacter(style))
        return refusal(QStringLiteral("字体样式“%1”含有换行符或其他控制字符/The font style \"%1\" "
                                      "holds a line break or another control character")
                           .arg(printableText(style)));

    const int dpi = request.dpi > 0 ? request.dpi : logicalFontDpi();
    const qint64 pixels = fontPixelSize(request.font, dpi);
    if (pixels < 1 || pixels > MaxPixelSize) {
        const QString size = request.font.pixelSize() > 0
            ? QStringLiteral("%1 px").arg(request.font.pixelSize())
            : QStringLiteral("%1 pt, %2 DPI").arg(request.font.pointSizeF()).arg(dpi);
        return refusal(QStringLiteral("字体的像素大小%1（%2）不在可绘制的范围1到%3之内/The font's "
                                      "pixel size %1 (%2) is outside 1 to %3, the sizes that can "
                                      "be drawn")
                           .arg(QString::number(pixels), size, QString::number(MaxPixelSize)));
    }
    return std::nullopt;
}
