#include "core/updater.h"

#include "core/safe_call.h"

#include <algorithm>

Updater::Updater(QObject *parent) : QObject(parent) {}

Updater::~Updater() = default;

// Timers, checking, downloading and installing come with the update service;
// until then nothing is checked or installed and nothing is reported.
void Updater::start() {}

void Updater::check(bool, QObject *context, std::function<void()> done)
{
    ContextCallback<>(context, std::move(done))("Updater::check");
}

void Updater::updateNow(QObject *context, std::function<void()> done)
{
    ContextCallback<>(context, std::move(done))("Updater::updateNow");
}

void Updater::dismiss()
{
    m_dismissed = true;
    emit changed();
}

void Updater::setStatus(UpdateStatus status, const QString &err)
{
    m_status = status;
    m_err = err;
    emit changed();
}

void Updater::setManifest(std::optional<UpdateManifest> manifest)
{
    m_manifest = std::move(manifest);
}

void Updater::setProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    emit changed();
}
