// The Launcher Releases tab: the form that publishes a launcher build, and every published one.
import { useRef, type FormEvent } from 'react';
import { Icon } from '../../frame/ui/Icon';
import { LongText } from '../../frame/ui/LongText';
import { WindowedColumn } from '../../frame/ui/WindowedColumn';
import type { LauncherRelease } from '../../frame/api/types';
import { formatStorageBytes } from '../storage_bytes';
import { ExternalLink } from '../ui/ExternalLink';
import { MessageBar } from '../ui/MessageBar';
import { INPUT, LABEL, PRIMARY, SECTION } from '../ui/styles';
import { LAUNCHER_BUILD_FOLDER, LAUNCHER_FILE_NAME, RELEASE_COMMAND, parseBuildNumber, releaseCount } from './launcher_rules';
import type { LauncherTabState } from './useLauncherTab';

export interface LauncherTabProps {
  launcher: LauncherTabState;
}

// A release's row before it was drawn, with a line of changelog, and the gap under it.
const RELEASE_ROW_PX = 140;
const releaseKey = (release: LauncherRelease, index: number) => `${release.version}-${release.buildNumber}-${index}`;

const FileName = () => <code className="rounded bg-surfaceHover px-1 font-mono text-xs text-slate-200">{LAUNCHER_FILE_NAME}</code>;

export function LauncherTab({ launcher }: LauncherTabProps) {
  const chooser = useRef<HTMLInputElement>(null);
  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (await launcher.publish()) {
      if (chooser.current) chooser.current.value = '';
    }
  };
  const { releases, file } = launcher;
  return (
    <div className="grid gap-4 lg:grid-cols-2" data-testid="launcher-tab">
      <div className="space-y-4">
        <form className={`${SECTION} space-y-3`} onSubmit={(event) => void submit(event)}>
          <h3 className="text-sm font-bold text-white">Publish New Version</h3>
          <p className="text-xs text-slate-400">
            Upload an updated <FileName /> to Cloudflare R2 to trigger automatic update prompts for all team members.
          </p>
          {launcher.message && <MessageBar message={launcher.message} testId="launcher-message" />}
          <div className="grid grid-cols-2 gap-3">
            <div>
              <label htmlFor="launcher-version" className={LABEL}>
                Version String
              </label>
              <input id="launcher-version" required className={INPUT} placeholder="0.1.1" value={launcher.version} onChange={(event) => launcher.setVersion(event.target.value)} />
            </div>
            <div>
              <label htmlFor="launcher-build" className={LABEL}>
                Build Number
              </label>
              <input id="launcher-build" type="number" required min={1} className={INPUT} value={launcher.buildNumber} onChange={(event) => launcher.setBuildNumber(parseBuildNumber(event.target.value))} />
            </div>
          </div>
          <div>
            <label htmlFor="launcher-notes" className={LABEL}>
              Release Notes / Changelog
            </label>
            <textarea
              id="launcher-notes"
              rows={4}
              className={INPUT}
              placeholder={'- Faster title downloads\n- Fixed the tray menu on startup\n- Voice chat reconnects after sleep'}
              value={launcher.releaseNotes}
              onChange={(event) => launcher.setReleaseNotes(event.target.value)}
            />
          </div>
          <div>
            <span className={LABEL}>Executable File ({LAUNCHER_FILE_NAME})</span>
            {/* The Linux build has no extension: its type lets the chooser offer it too. */}
            <input ref={chooser} type="file" accept=".exe,application/x-executable" className="hidden" data-testid="launcher-file" onChange={(event) => launcher.setFile(event.target.files?.[0] ?? null)} />
            <button type="button" className="flex w-full flex-col items-center gap-1 rounded-xl border border-dashed border-border p-4 text-sm text-slate-400 hover:border-primary" onClick={() => chooser.current?.click()}>
              <Icon name="upload" className="h-5 w-5" />
              {file ? (
                <>
                  <span className="font-semibold text-white">{file.name}</span>
                  <span className="text-xs">{formatStorageBytes(file.size)}</span>
                  <span className="text-xs text-primary">Click to change file</span>
                </>
              ) : (
                <>
                  <span>
                    Click to select <FileName />
                  </span>
                  <span className="text-xs">
                    The release build is written to <code className="font-mono">{LAUNCHER_BUILD_FOLDER}</code> in the project folder.
                  </span>
                </>
              )}
            </button>
          </div>
          <button type="submit" className={`${PRIMARY} w-full`} disabled={launcher.publishing || !file}>
            {launcher.publishing ? (
              <>
                <Icon name="loader" className="h-4 w-4 animate-spin" />
                Uploading & Publishing Release...
              </>
            ) : (
              'Publish Launcher Release'
            )}
          </button>
        </form>
        <div className={SECTION}>
          <h4 className="text-xs font-bold uppercase tracking-wide text-slate-300">CLI Shortcut</h4>
          <p className="mt-1 text-xs text-slate-400">You can also build and publish in one command from your terminal:</p>
          <code className="mt-2 block select-all break-all rounded bg-background p-2 font-mono text-[11px] text-emerald-300">{RELEASE_COMMAND}</code>
        </div>
      </div>
      <section className={SECTION} data-testid="release-history">
        <div className="flex items-center gap-2">
          <div className="flex-1">
            <h3 className="text-sm font-bold text-white">Release History</h3>
            <p className="text-xs text-slate-400">All published versions hosted on Cloudflare R2</p>
          </div>
          <span className="text-xs text-slate-400">{releaseCount(releases.length)}</span>
        </div>
        {launcher.loading ? (
          <p className="py-8 text-center text-sm text-slate-400">Loading release history...</p>
        ) : releases.length === 0 ? (
          <div className="py-8 text-center text-sm text-slate-400">
            <p className="font-semibold text-slate-300">No launcher releases published yet</p>
            <p className="mt-1 text-xs">
              Publish your first version using the form on the left or run <code className="break-all font-mono">{RELEASE_COMMAND}</code> in your terminal.
            </p>
          </div>
        ) : (
          <WindowedColumn
            className="mt-3"
            items={releases}
            keyOf={releaseKey}
            estimateSize={RELEASE_ROW_PX}
            gap={12}
            renderRow={(release, index) => (
              <div className="rounded-lg border border-border p-3" data-testid="release-row">
                <div className="flex flex-wrap items-center gap-2 text-sm">
                  <span className="font-bold text-white">{`v${release.version}`}</span>
                  <span className="text-slate-400">{`Build #${release.buildNumber}`}</span>
                  {index === 0 && <span className="rounded-full bg-emerald-500/20 px-2 py-0.5 text-[10px] font-bold text-emerald-300">Latest</span>}
                  {release.sizeBytes > 0 && <span className="text-xs text-slate-400">{formatStorageBytes(release.sizeBytes)}</span>}
                  {release.publishedAt && <span className="text-xs text-slate-400">{new Date(release.publishedAt).toLocaleDateString()}</span>}
                </div>
                {release.releaseNotes && (
                  <div className="mt-2 rounded bg-background p-2 text-xs text-slate-300">
                    <span className="font-semibold">Changelog:</span>
                    <LongText as="p" text={release.releaseNotes} className="whitespace-pre-wrap" />
                  </div>
                )}
                <div className="mt-2 flex items-center gap-2 text-xs">
                  <span className="min-w-0 flex-1 truncate font-mono text-slate-500">{release.downloadUrl}</span>
                  <ExternalLink url={release.downloadUrl} className="shrink-0 text-primary">
                    Download Binary
                  </ExternalLink>
                </div>
              </div>
            )}
          />
        )}
      </section>
    </div>
  );
}
