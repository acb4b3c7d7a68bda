// The engine tab for a title served from kvsc: launch bar, console, configuration block and
// changelists.
import { Icon } from '../../frame/ui/Icon';
import { ChangelistHeading } from './ChangelistHeading';
import { CustomCommandField, EngineChoice } from './EngineFields';
import { kvscServerAddress } from './kvsc_rules';
import type { SourceControlPanelProps } from './panel_props';
import { ProviderToggle } from './ProviderToggle';
import { StatusLine, SyncConsole } from './SyncConsole';
import { TaskKeyText } from './TaskKeyText';
import { BADGE, BUTTON, FIELD, LABEL, PANEL, PRIMARY_BUTTON } from './ui';
import type { KvscApi } from './useKvsc';

export interface KvscPanelProps extends SourceControlPanelProps {
  kvsc: KvscApi;
  onLaunch: () => void;
  onSyncAndLaunch: () => void;
}

function formatSubmitted(text: string | undefined): string {
  if (!text) return '';
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : date.toLocaleString();
}

export function KvscPanel(props: KvscPanelProps) {
  const { app, settings, kind, kvsc, engines } = props;
  const custom = kind === 'custom';
  const blank = kvsc.directory.trim() === '';
  const busy = kvsc.syncing || engines.launchingKvsc || blank;
  const refreshing = kvsc.checking || kvsc.infoLoading;
  const engineVersion = app.developmentConfig?.engineVersion;
  return (
    <div className="space-y-4">
      <section className={PANEL} data-tour-id="dev-sync-launch-bar">
        <div className="flex flex-wrap items-start justify-between gap-3">
          <div className="space-y-1.5">
            <h3 className="text-base font-bold text-white">{custom ? 'Launch Custom / Code-First Project' : 'Launch Project in Godot'}</h3>
            <div className="flex flex-wrap items-center gap-1.5">
              {custom && <span className={BADGE}>{engineVersion || 'Code-First / AI-Native'}</span>}
              <span className={BADGE}>
                KVSC{kvsc.info ? ` • Rev #${kvsc.info.lastSyncRev}` : ''}
              </span>
              <span className={BADGE}>{kvsc.status?.isCliInstalled ? 'Ready' : 'CLI Missing'}</span>
            </div>
            <p className="text-xs text-slate-400">
              {kvsc.directory
                ? `Workspace: ${kvsc.directory}${kvsc.info ? ` (${kvsc.info.trackedFilesCount} files)` : ''}`
                : 'No local KVSC workspace path configured yet — expand settings below.'}
            </p>
          </div>
          <div className="flex flex-wrap gap-2">
            <button type="button" className={BUTTON} title="Configure Source Control Provider, Local Workspace Path & Engine Binary" onClick={props.onToggleConfigure}>
              <Icon name="settings" className="h-3.5 w-3.5" /> Configure
            </button>
            {kvsc.status?.isGuiInstalled && (
              <button type="button" className={BUTTON} title="Open standalone TovrenSourceControl desktop GUI application" onClick={kvsc.openGui}>
                <Icon name="maximize" className="h-3.5 w-3.5" /> KVSC GUI
              </button>
            )}
            <button type="button" className={BUTTON} disabled={busy} onClick={() => void kvsc.syncKvsc()}>
              <Icon name="download" className="h-3.5 w-3.5" /> Sync Only
            </button>
            <button type="button" className={BUTTON} disabled={busy} onClick={props.onLaunch}>
              <Icon name="play" className="h-3.5 w-3.5" /> {custom ? 'Run Project' : 'Open Godot'}
            </button>
            <button type="button" className={PRIMARY_BUTTON} disabled={busy} onClick={props.onSyncAndLaunch}>
              <Icon name="zap" className="h-3.5 w-3.5" /> {custom ? 'Sync & Run Project' : 'Sync & Launch Godot'}
            </button>
          </div>
        </div>
        <SyncConsole provider="kvsc" heading="KVSC Sync Console" lines={kvsc.consoleLines} syncing={kvsc.syncing} onClear={kvsc.clearConsole} onDiagnose={props.onDiagnose} />
        <StatusLine text={props.statusLine} hidden={props.statusHidden} action="KVSC Launch / Sync Error" onDiagnose={props.onDiagnose} />
      </section>

      {props.configureOpen && (
        <section className={`${PANEL} space-y-4`}>
          <div className="flex flex-wrap items-center justify-between gap-2">
            <ProviderToggle provider="kvsc" onPick={props.onPickProvider} />
            <span className="flex items-center gap-2 text-xs text-slate-400">
              <span className="font-mono">{kvscServerAddress(kvsc.info, settings, app)}</span>
              <button
                type="button"
                className={BUTTON}
                title="Refresh KVSC connection & workspace info"
                aria-label="Refresh KVSC connection & workspace info"
                disabled={refreshing}
                onClick={() => {
                  void kvsc.checkKvscStatus(true);
                  if (kvsc.currentDirectory()) void kvsc.loadKvscInfo(kvsc.currentDirectory());
                }}
              >
                <Icon name={refreshing ? 'loader' : 'refresh'} className="h-3.5 w-3.5" />
              </button>
            </span>
          </div>
          <div className="grid gap-4 md:grid-cols-2">
            <div>
              <span className={LABEL}>Local TovrenSourceControl Workspace Directory</span>
              <div className="flex gap-2">
                <input
                  aria-label="Local TovrenSourceControl Workspace Directory"
                  className={FIELD}
                  value={kvsc.directory}
                  placeholder="C:/Data/GodotProjects/vantrel"
                  onChange={(event) => kvsc.setDirectory(event.target.value)}
                  onKeyDown={(event) => {
                    if (event.key === 'Enter') void kvsc.loadKvscInfo(kvsc.currentDirectory());
                  }}
                />
                <button type="button" className={BUTTON} disabled={kvsc.infoLoading || blank} onClick={() => void kvsc.loadKvscInfo(kvsc.currentDirectory())}>
                  <Icon name={kvsc.infoLoading ? 'loader' : 'download'} className="h-3.5 w-3.5" /> Load
                </button>
              </div>
            </div>
            {custom ? (
              <CustomCommandField label="Custom Build / Run Command (or Executable)" value={engines.customCommand} onChange={engines.setCustomCommand} />
            ) : (
              <EngineChoice
                label="Target Godot Engine Editor"
                emptyText="No Godot engine detected. Configure in Settings."
                engines={engines.engines}
                value={engines.selectedEngine}
                onChange={engines.pickGodotEditor}
                aside={
                  <span className="flex items-center gap-2 normal-case">
                    {engineVersion && <span>Godot {engineVersion}</span>}
                    <button type="button" title="Re-scan installed Godot engines" aria-label="Re-scan installed Godot engines" onClick={() => void engines.detectEngines(true)}>
                      <Icon name="refresh" className="h-3.5 w-3.5" />
                    </button>
                  </span>
                }
              />
            )}
          </div>
          {kvsc.info ? (
            <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
              <Tile label="Depot ID" value={kvsc.info.depotId} />
              <Tile label="Workspace" value={kvsc.info.workspaceId} />
              <Tile label="Current Revision" value={`Rev #${kvsc.info.lastSyncRev}`} />
              <Tile label="Tracked Files" value={`${kvsc.info.trackedFilesCount} files`} />
            </div>
          ) : (
            kvsc.infoError && (
              <p role="alert" className="whitespace-pre-wrap rounded-lg border border-amber-700 bg-amber-950/40 px-3 py-2 text-xs text-amber-300">
                {kvsc.infoError}
              </p>
            )
          )}
        </section>
      )}

      <section className={PANEL} data-tour-id="dev-source-control-panel">
        <ChangelistHeading
          title="Depot Changelists "
          count={kvsc.changelists.length}
          loading={kvsc.changelistsLoading}
          onSummary={kvsc.changelists.length > 0 ? props.onSummary : undefined}
          onRefresh={() => void kvsc.loadKvscChanges(kvsc.currentDirectory())}
          refreshDisabled={kvsc.changelistsLoading || blank}
        />
        {kvsc.changelistsLoading && kvsc.changelists.length === 0 ? (
          <p className="flex items-center gap-2 text-xs text-slate-400">
            <Icon name="loader" className="h-3.5 w-3.5" /> Querying changelist history from TovrenSourceControl...
          </p>
        ) : kvsc.changelists.length === 0 ? (
          <p className="text-xs text-slate-400">
            {blank
              ? 'Click "Configure" above to set your TovrenSourceControl workspace directory.'
              : 'No changelists returned for this workspace. Click Refresh to query TovrenSourceControl.'}
          </p>
        ) : (
          <ul className="space-y-2">
            {kvsc.changelists.map((change) => (
              <li key={change.id ?? change.revision} className="rounded-lg border border-slate-800 bg-slate-950/60 p-3">
                <div className="mb-1 flex flex-wrap items-center gap-2 text-xs text-slate-400">
                  <span className="font-mono font-bold text-indigo-300">Rev #{change.revision}</span>
                  <span>{change.username}</span>
                  {change.filesCount != null && <span>({change.filesCount} files)</span>}
                  <span>{formatSubmitted(change.submittedAt)}</span>
                  <button type="button" className={`${BUTTON} ml-auto`} disabled={kvsc.syncing} onClick={() => void kvsc.syncKvsc(change.revision)}>
                    Sync to Rev
                  </button>
                </div>
                <TaskKeyText text={change.description} onOpenTask={props.onOpenTask} />
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <div className="rounded-lg border border-slate-800 bg-slate-950/60 p-2">
      <div className="text-[10px] font-semibold uppercase text-slate-500">{label}</div>
      <div className="truncate font-mono text-xs text-slate-200">{value}</div>
    </div>
  );
}
