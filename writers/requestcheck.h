// Checks a conversion request before anything is measured or drawn: the font name must make valid
// C, the family and style must stay on their comment line, and the font's pixel size must be one
// the renderer draws.
#pragma once

#include "conversion.h"
#include "fontdpi.h"
#include "printabletext.h"

#include <QString>

#include <optional>

// The refusal of a request that must not be converted (status InvalidRequest and the message that
// says why, Chinese first and English after a slash), or nothing when the request may go ahead.
std::optional<ConversionResult> refusedRequest(const ConversionRequest &request);

// Why a name cannot be the font name of a type's file, the prefix of every identifier in it: not
// `[A-Za-z_][A-Za-z0-9_]*`, a C keyword, a name the file itself uses or takes from "Quorva.h"
// (the frame every type shares and the type's own reserved names), or a name of a standard
// header the type includes. Empty when the name is usable (an empty name is refused elsewhere).
QString fontNameProblem(const QString &name, FontType type);
