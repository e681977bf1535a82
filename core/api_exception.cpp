/*
 * Defines the client's own failure texts and stores the message and status given to the
 * constructor, without checking them.
 */
#include "core/api_exception.h"

const QString ApiException::timeoutText = QStringLiteral("پاسخی از سرور نیامد؛ اینترنتت را بررسی کن و دوباره تلاش کن");
const QString ApiException::connectionText = QStringLiteral("اتصال به سرور برقرار نشد؛ اینترنتت را بررسی کن");
const QString ApiException::tooManyText = QStringLiteral("درخواستها زیاد بود؛ چند لحظه صبر کن و دوباره تلاش کن");
const QString ApiException::genericText = QStringLiteral("خطایی رخ داد؛ دوباره تلاش کن");

ApiException::ApiException(QString message_, std::optional<int> statusCode_)
    : message(std::move(message_)), statusCode(statusCode_)
{
}

const char *ApiException::what() const noexcept
{
    // Fixed text for logs; returning bytes converted from message here would leave a pointer to a
    // destroyed temporary.
    return "cloud API call failed";
}
