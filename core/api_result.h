#pragma once

#include "core/api_exception.h"

#include <utility>
#include <variant>

// What an asynchronous cloud call hands to its callback: a value or the
// ApiException it failed with.
template <typename T>
class ApiResult
{
public:
    ApiResult(T value) : m_data(std::in_place_index<0>, std::move(value)) {}
    ApiResult(ApiException error) : m_data(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_data.index() == 0; }
    const T &value() const { return std::get<0>(m_data); }
    T &value() { return std::get<0>(m_data); }
    const ApiException &error() const { return std::get<1>(m_data); }

private:
    std::variant<T, ApiException> m_data;
};

// The value of a call that answers nothing but its completion.
struct ApiDone
{
};
