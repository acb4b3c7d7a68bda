// The player's view of a title with a packaged build: progress and errors, screenshots,
// testing objectives, description and controls, build status, friends playing, and the
// release notes on the "specs" sub-tab.
import { useEffect, useState } from 'react';
import type { Activity, CurrentUser, FriendUser } from '../api/types';
import { catalogImage, isBlurredByBuild } from '../catalog/image_variants';
import type { CatalogApp } from '../catalog/types';
import { nativeLocalServer } from '../native/wrappers';
import type { AppLocalState, LauncherSettings } from '../native/types';
import { BucksIcon } from '../people/BucksIcon';
import { Backdrop } from '../ui/Backdrop';
import { Icon } from '../ui/Icon';
import { lazyComponent } from '../ui/lazy_component';
import { DIALOG_LOADING, VIEW_LOADING } from '../ui/loading_states';
import { ChannelSwitch, showsChannelSwitch } from './ChannelSwitch';
import { copilotPrompt, formatDownloadSize, keybindings, knownIssues, localDate, screenshotList, testingObjectives } from './package_rules';
import { useFriendsPlaying } from './useFriendsPlaying';
import { usePackageState, type PackageState } from './usePackageState';

// The release notes and build details are a sub-tab of their own, not the first screen's.
const BuildDetailsPanel = lazyComponent(() => import('./BuildDetailsPanel').then((m) => m.BuildDetailsPanel), VIEW_LOADING, undefined, { name: 'The release notes' });
const ScreenshotViewer = lazyComponent(() => import('./ScreenshotViewer').then((m) => m.ScreenshotViewer), DIALOG_LOADING, undefined, { name: 'The screenshot viewer' });

export interface TitleOverviewProps {
  app: CatalogApp;
  settings: LauncherSettings;
  appState: AppLocalState | null;
  onUpdateAppState?: (state: AppLocalState) => Promise<void> | void;
  onSetActivity?: (activity: Activity | null) => void;
  currentUser: CurrentUser | null;
  personaMode?: string;
  subTab?: 'overview' | 'specs';
  onNavigateToSpecs?: () => void;
  packageState?: PackageState;
  onOpenAiAssistant?: (prompt?: string) => void;
}

export function TitleOverview(props: TitleOverviewProps) {
  const own = usePackageState({
    app: props.packageState ? null : props.app,
    settings: props.settings,
    appState: props.appState,
    onUpdateAppState: props.onUpdateAppState,
    currentUser: props.currentUser,
    onSetActivity: props.onSetActivity,
  });
  return <OverviewBody {...props} pkg={props.packageState ?? own} />;
}

const CARD = 'rounded-2xl border border-border bg-surface p-5';

function OverviewBody({ app, currentUser, personaMode = 'player', subTab = 'overview', onNavigateToSpecs, onOpenAiAssistant, pkg }: TitleOverviewProps & { pkg: PackageState }) {
  const shots = screenshotList(app);
  const objectives = testingObjectives(app);
  const issues = knownIssues(app);
  const [shotIndex, setShotIndex] = useState(0);
  const [viewerOpen, setViewerOpen] = useState(false);
  const [keysOpen, setKeysOpen] = useState(false);
  const [issuesOpen, setIssuesOpen] = useState(false);
  const [checks, setChecks] = useState<Record<string, boolean>>({});
  const { friends, loading, failure: friendsFailure, refresh } = useFriendsPlaying(app, currentUser);

  useEffect(() => {
    setShotIndex(0);
    setKeysOpen(false);
    setChecks({});
  }, [app.id]);

  if (!pkg.pkgConfig?.enabled || pkg.channelNames.length === 0) {
    const developer = personaMode === 'developer';
    return (
      <div className={`${CARD} flex flex-col items-center py-12 text-center`} data-testid="no-build">
        <Icon name="gamepad" className="h-12 w-12 text-slate-500" />
        <h2 className="mt-4 text-lg font-bold text-white">{developer ? 'No Packaged Builds Available' : 'No Playable Build Available Yet'}</h2>
        <p className="mt-2 max-w-lg text-sm text-slate-400">
          {developer
            ? 'This project currently only has development source files. Use the Developer Hub to sync Perforce and run in the editor, or upload a packaged build via Admin Studio.'
            : 'This game is currently in early stage prototype development. Playtest builds will be released here once ready for community testing.'}
        </p>
      </div>
    );
  }

  async function joinFriend(friend: FriendUser) {
    if (!pkg.isInstalled) return;
    const sessionId = friend.activity?.sessionId;
    if (sessionId) {
      void nativeLocalServer.setPendingJoin(sessionId, app.id).catch((error: unknown) => console.warn('Could not set pending join on local server:', error));
    }
    try {
      // A game that runs already is not started again; the header says it runs.
      await pkg.startGame(sessionId);
    } catch (error) {
      console.error(`Failed to launch game to join ${friend.displayName}:`, error);
    }
  }

  const progress = pkg.downloadProgress;
  const channel = pkg.currentChannel;
  const checkedCount = objectives.filter((objective) => checks[objective.id]).length;
  const stage = progress?.stage ?? '';

  return (
    <div className="space-y-6">
      {pkg.isDownloading && progress && progress.appId === app.id && (
        <div className={CARD} data-testid="download-progress">
          <div className="flex items-center justify-between text-sm">
            <span className="font-semibold text-white">{stage.charAt(0).toUpperCase() + stage.slice(1)}...</span>
            <span className="font-mono text-blue-300">{progress.percentage.toFixed(0)}%</span>
          </div>
          <div className="mt-2 h-2 overflow-hidden rounded-full bg-background">
            <div className="h-full rounded-full bg-primary transition-all" style={{ width: `${Math.min(100, Math.max(0, progress.percentage))}%` }} />
          </div>
          <div className="mt-2 text-xs text-slate-400">
            {formatDownloadSize(progress.bytesDownloaded)} / {formatDownloadSize(progress.totalBytes)}
          </div>
        </div>
      )}

      {pkg.launchError && (
        <div className="rounded-2xl border border-red-500/40 bg-red-500/10 p-5" data-testid="launch-error">
          <div className="flex items-center gap-2 font-semibold text-red-300">
            <Icon name="alert" /> Encountered an issue:
          </div>
          <p className="mt-2 whitespace-pre-wrap font-mono text-xs text-red-200">{pkg.launchError}</p>
          {onOpenAiAssistant && (
            <button type="button" onClick={() => onOpenAiAssistant(copilotPrompt(app.name, pkg.launchError ?? ''))} className="mt-3 flex items-center gap-2 rounded-lg border border-red-400/40 px-3 py-1.5 text-xs font-semibold text-red-200 hover:bg-red-500/20">
              <Icon name="bot" /> Explain &amp; Fix with Copilot
            </button>
          )}
        </div>
      )}

      {subTab === 'specs' ? (
        <BuildDetailsPanel app={app} pkg={pkg} personaMode={personaMode} />
      ) : (
        // The side column only from the default window width up: below it, beside the sidebar,
        // it would be too narrow for its lines.
        <div className="grid grid-cols-1 gap-6 xl:grid-cols-3">
          <div className="space-y-6 xl:col-span-2">
            {shots.length > 0 && (
              <div className={`${CARD} p-3`}>
                <button type="button" onClick={() => setViewerOpen(true)} className="group relative block aspect-video w-full overflow-hidden rounded-xl">
                  <img
                    {...catalogImage(shots[shotIndex], 'blurredBackdrop')}
                    alt=""
                    aria-hidden="true"
                    className={`absolute inset-0 h-full w-full scale-110 object-cover opacity-40 ${isBlurredByBuild(shots[shotIndex], 'blurredBackdrop') ? '' : 'blur-xl'}`}
                  />
                  <img {...catalogImage(shots[shotIndex], 'screenshot')} alt={`${app.name} screenshot ${shotIndex + 1}`} className="relative h-full w-full object-contain" />
                  <span className="absolute left-3 top-3 rounded-full bg-black/60 px-2 py-0.5 text-[10px] font-semibold uppercase text-white">Feature in Focus</span>
                  <span className="absolute inset-0 flex items-center justify-center bg-black/40 text-sm font-semibold text-white opacity-0 group-hover:opacity-100">Click to View Fullscreen</span>
                  <span className="absolute bottom-3 left-3 rounded bg-black/60 px-2 py-0.5 text-[10px] text-slate-200">
                    Capture {shotIndex + 1} of {shots.length}
                  </span>
                  <span className="absolute bottom-3 right-3 flex items-center gap-1 rounded bg-black/60 px-2 py-0.5 text-[10px] text-slate-200">
                    <Icon name="maximize" className="h-3 w-3" /> Expand
                  </span>
                </button>
                {shots.length > 1 && (
                  <div className="mt-3 flex gap-2 overflow-x-auto">
                    {shots.map((shot, i) => (
                      <button key={`${shot}-${i}`} type="button" onClick={() => setShotIndex(i)} className={`h-14 w-24 shrink-0 overflow-hidden rounded border-2 ${i === shotIndex ? 'border-primary' : 'border-transparent opacity-60 hover:opacity-100'}`}>
                        <img {...catalogImage(shot, 'thumb')} alt="" loading="lazy" decoding="async" className="h-full w-full object-cover" />
                      </button>
                    ))}
                  </div>
                )}
              </div>
            )}

            <section className={CARD} data-tour-id="packaged-beacon-bar">
              <h3 className="font-bold text-white">Active Testing Objectives</h3>
              <p className="mt-1 text-xs text-slate-400">Focus testing on targeted features to verify build stability and claim bounties.</p>
              <div className="mt-4 grid grid-cols-[repeat(auto-fill,minmax(10rem,1fr))] gap-3">
                {objectives.map((objective) => (
                  <button
                    key={objective.id}
                    type="button"
                    aria-pressed={Boolean(checks[objective.id])}
                    onClick={() => setChecks((current) => ({ ...current, [objective.id]: !current[objective.id] }))}
                    className={`rounded-xl border p-3 text-left ${checks[objective.id] ? 'border-emerald-500/50 bg-emerald-500/10' : 'border-border bg-background/60 hover:border-slate-500'}`}
                  >
                    <div className="flex items-center justify-between">
                      <span className="text-xl">{objective.icon}</span>
                      <span className="flex items-center gap-1 text-xs font-semibold text-amber-300">
                        <BucksIcon className="h-3.5 w-3.5" /> +{objective.reward} XQ
                      </span>
                    </div>
                    <div className="mt-2 break-words text-sm font-semibold text-white">{objective.title}</div>
                    <div className={`mt-1 text-[10px] ${checks[objective.id] ? 'text-emerald-400' : 'text-slate-500'}`}>{checks[objective.id] ? 'Verified in Session ✔' : 'Click to complete'}</div>
                  </button>
                ))}
              </div>
            </section>

            <section className={CARD}>
              <h3 className="font-bold text-white">About {app.name}</h3>
              {app.tagline && <p className="mt-2 text-sm italic text-slate-300">“{app.tagline}”</p>}
              <p className="mt-2 whitespace-pre-wrap text-sm text-slate-400">{app.description || 'Fast-paced action sports with precision mechanics and community playtesting.'}</p>
              <div className="mt-4 border-t border-border pt-3">
                <button type="button" onClick={() => setKeysOpen(!keysOpen)} className="flex w-full items-center justify-between text-sm font-semibold text-slate-200">
                  <span>Controls &amp; Shortcuts</span>
                  <span className="flex items-center gap-1 text-xs text-slate-400">
                    {keysOpen ? 'Hide' : 'Show Keybindings'} <Icon name={keysOpen ? 'chevronUp' : 'chevronDown'} className="h-3 w-3" />
                  </span>
                </button>
                {keysOpen && (
                  <dl className="mt-3 grid grid-cols-1 gap-2 text-xs md:grid-cols-2">
                    {keybindings(app).map((binding, i) => (
                      <div key={i} className="flex justify-between rounded-lg bg-background/60 px-3 py-2">
                        <dt className="text-slate-400">{binding.action}</dt>
                        <dd className="font-mono text-slate-200">{binding.key}</dd>
                      </div>
                    ))}
                  </dl>
                )}
              </div>
            </section>
          </div>

          <div className="space-y-6">
            <section className={CARD} data-tour-id="packaged-status-card">
              <h3 className="font-bold text-white">Build &amp; Playtest Status</h3>
              <div className="mt-3">{showsChannelSwitch(pkg, personaMode) ? <ChannelSwitch pkg={pkg} /> : <span className="text-xs font-semibold uppercase text-slate-300">{pkg.selectedChannelName}</span>}</div>
              <dl className="mt-4 space-y-2 text-sm">
                <div className="flex justify-between">
                  <dt className="text-slate-400">Playtest Bounty</dt>
                  <dd className="flex items-center gap-1 font-semibold text-amber-300">
                    <BucksIcon className="h-3.5 w-3.5" /> +{app.matchmakingBounty || 50} XQ
                  </dd>
                </div>
                <div className="flex justify-between">
                  <dt className="text-slate-400">Objectives Checked</dt>
                  <dd className="text-slate-200">
                    {checkedCount} / {objectives.length}
                  </dd>
                </div>
                {channel ? (
                  <>
                    <div className="flex justify-between">
                      <dt className="text-slate-400">Version</dt>
                      <dd className="font-mono text-slate-200">v{channel.version}</dd>
                    </div>
                    <div className="flex justify-between">
                      <dt className="text-slate-400">Download Size</dt>
                      <dd className="text-slate-200">{formatDownloadSize(channel.sizeBytes)}</dd>
                    </div>
                    <div className="flex justify-between">
                      <dt className="text-slate-400">Published</dt>
                      <dd className="text-slate-200">{localDate(channel.updatedAt)}</dd>
                    </div>
                  </>
                ) : (
                  <p className="text-xs text-slate-500">No active channel metadata available.</p>
                )}
              </dl>
              <button type="button" onClick={() => setIssuesOpen(true)} className="mt-4 flex w-full items-center justify-between rounded-lg border border-border px-3 py-2 text-sm text-slate-300 hover:bg-surfaceHover">
                <span>{issues.length} Known Issues</span>
                <span className="text-xs text-primary">View</span>
              </button>
              {onNavigateToSpecs && (
                <button type="button" onClick={onNavigateToSpecs} className="mt-2 flex w-full items-center justify-between rounded-lg border border-border px-3 py-2 text-sm text-slate-300 hover:bg-surfaceHover">
                  <span>Full Patch Notes &amp; Specs</span>
                  <Icon name="arrowRight" />
                </button>
              )}
            </section>

            <section className={CARD}>
              <div className="flex items-center justify-between">
                <h3 className="font-bold text-white">Community &amp; Friends</h3>
                <button type="button" title="Refresh friends list" disabled={loading} onClick={() => void refresh()} className="rounded-lg p-1.5 text-slate-400 hover:bg-surfaceHover hover:text-white disabled:opacity-60">
                  <Icon name={loading ? 'loader' : 'refresh'} />
                </button>
              </div>
              {friends.length === 0 && friendsFailure ? (
                <p role="status" className="mt-3 text-center text-sm text-amber-300" data-testid="friends-failure">
                  {friendsFailure}
                </p>
              ) : friends.length === 0 ? (
                <div className="mt-3 text-center text-sm">
                  <p className="text-slate-300">0 friends playing right now</p>
                  <p className="text-xs text-slate-500">Start a match to invite friends!</p>
                </div>
              ) : (
                <ul className="mt-3 space-y-2">
                  {friends.map((friend) => (
                    <li key={friend.id} className="flex items-center gap-3 rounded-lg bg-background/60 px-3 py-2">
                      <span className="flex h-8 w-8 items-center justify-center rounded-full bg-emerald-600 text-sm font-bold text-white">{friend.displayName ? friend.displayName.charAt(0).toUpperCase() : '?'}</span>
                      <div className="min-w-0 flex-1">
                        <div className="truncate text-sm font-semibold text-white">{friend.displayName}</div>
                        <div className="text-[10px] text-emerald-400">Online in match</div>
                      </div>
                      <button type="button" onClick={() => void joinFriend(friend)} className="rounded-md bg-emerald-600 px-2.5 py-1 text-xs font-semibold text-white hover:bg-emerald-500">
                        Join
                      </button>
                    </li>
                  ))}
                </ul>
              )}
            </section>
          </div>
        </div>
      )}

      {viewerOpen && shots.length > 0 && <ScreenshotViewer title={app.name} shots={shots} index={shotIndex} onIndex={setShotIndex} onClose={() => setViewerOpen(false)} />}

      {issuesOpen && (
        <Backdrop label="Known Issues" onDismiss={() => setIssuesOpen(false)}>
          <div className="rounded-2xl border border-border bg-surface p-6">
            <h3 className="text-lg font-bold text-white">Known Issues to Skip Reporting</h3>
            <p className="text-xs text-slate-400">Currently in our active bug tracking backlog</p>
            <ul className="mt-4 list-disc space-y-1 pl-5 text-sm text-slate-300">
              {issues.map((issue, i) => (
                <li key={i}>{issue}</li>
              ))}
            </ul>
            <button type="button" onClick={() => setIssuesOpen(false)} className="mt-5 w-full rounded-lg bg-primary py-2 text-sm font-bold text-white hover:bg-primary-hover">
              Done
            </button>
          </div>
        </Backdrop>
      )}
    </div>
  );
}
