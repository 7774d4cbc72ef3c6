#pragma once
// The worker body of every Install and Uninstall request: its refusals, the install or removal,
// installed.json kept in step, and the events that end every job.

#include <memory>

#include "native/install/install_app.h"
#include "native/install/install_job_runner.h"

namespace tolvane::native {

// Runs one job to its final Notice. The last events are always PartialDownload, DownloadReady,
// InstalledChanged and Notice, in that order; the job's entry in `jobs` is removed before the
// Notice.
void install_job(InstallJob job, const InstallSystem& system);

// The runner for Backend::Parts::install_jobs: install_job over `system`.
std::shared_ptr<InstallJobRunner> install_job_runner(std::shared_ptr<const InstallSystem> system);

}  // namespace tolvane::native
