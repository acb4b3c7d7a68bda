// The engine tab for a title served from Perforce: launch bar, console, configuration block,
// changelists and the login dialog.
import { DIALOG_LOADING } from '../../frame/ui/loading_states';
import { Icon } from '../../frame/ui/Icon';
import { lazyComponent } from '../../frame/ui/lazy_component';
import { ChangelistHeading } from './ChangelistHeading';
import { connectionProblem, DEFAULT_P4_SERVER } from './p4_rules';
import { CustomCommandField, EngineChoice, ProjectFileField } from './EngineFields';
import type { SourceControlPanelProps } from './panel_props';
import { ProviderToggle } from './ProviderToggle';
import { StatusLine, SyncConsole } from './SyncConsole';
import { TaskKeyText } from './TaskKeyText';
import { BADGE, BUTTON, FIELD, LABEL, PANEL, PRIMARY_BUTTON } from './ui';
import type { PerforceApi } from './usePerforce';

// Loads when it first opens.
const P4LoginDialog = lazyComponent(() => import('./P4LoginDialog').then((m) => m.P4LoginDialog), DIALOG_LOADING, undefined, { name: 'Perforce sign-in' });

export interface PerforcePanelProps extends SourceControlPanelProps {
  p4: PerforceApi;
  onSyncOnly: () => void;
  onLaunch: () => void;
  onSyncAndLaunch: () => void;
}

// The whole text of the chosen workspace, for the select that may cut it.
function workspaceText(workspaces: readonly { client: string; root: string }[], selected: string): string {
  const chosen = workspaces.find((workspace) => workspace.client === selected);
  return chosen ? `${chosen.client} (${chosen.root})` : '-- Select Workspace --';
}

export function PerforcePanel(props: PerforcePanelProps) {
  const { app, settings, kind, p4, engines } = props;
  const custom = kind === 'custom';
  const record = p4.workspaces.find((workspace) => workspace.client === p4.selected);
  const busy = p4.syncing || engines.launchingP4 || !p4.selected;
  const problem = connectionProblem(p4.status, settings.p4Port || DEFAULT_P4_SERVER);
  const heading = custom ? 'Launch Custom / Code-First Project' : `Launch Project in ${(app.developmentConfig?.engine ?? '').toUpperCase()}`;
  return (
    <div className="space-y-4">
      <section className={PANEL} data-tour-id="dev-sync-launch-bar">
        <div className="flex flex-wrap items-start justify-between gap-3">
          <div className="space-y-1.5">
            <h3 className="text-base font-bold text-white">{heading}</h3>
            <div className="flex flex-wrap items-center gap-1.5">
              {custom && <span className={BADGE}>{app.developmentConfig?.engineVersion || 'Code-First / AI-Native'}</span>}
              <span className={BADGE}>
                Perforce{p4.selected ? ` • ${p4.selected}` : ''}
              </span>
              {p4.status?.isLoggedIn ? (
                <span className={BADGE}>{settings.p4User || 'Authenticated'}</span>
              ) : (
                <button type="button" className={BUTTON} onClick={p4.openLogin}>
                  <Icon name="lock" className="h-3.5 w-3.5" /> Login to P4
                </button>
              )}
            </div>
            {problem && (
              <p className="whitespace-pre-wrap text-xs text-amber-300" data-testid="p4-connection-problem">
                {problem}
              </p>
            )}
            <p className="text-xs text-slate-400">
              {record
                ? `Root: ${record.root}${record.stream ? ` (${record.stream})` : ''}`
                : 'No Perforce client workspace selected — click Configure to choose your workspace.'}
            </p>
          </div>
          <div className="flex flex-wrap gap-2">
            <button type="button" className={BUTTON} title="Configure Source Control Provider, Perforce Workspace & Engine Binary" onClick={props.onToggleConfigure}>
              <Icon name="settings" className="h-3.5 w-3.5" /> Configure
            </button>
            <button type="button" className={BUTTON} disabled={busy} onClick={props.onSyncOnly}>
              <Icon name="download" className="h-3.5 w-3.5" /> Sync Only
            </button>
            <button type="button" className={BUTTON} disabled={busy} onClick={props.onLaunch}>
              <Icon name="play" className="h-3.5 w-3.5" /> {custom ? 'Run Project' : 'Launch Only'}
            </button>
            <button type="button" className={PRIMARY_BUTTON} disabled={busy} onClick={props.onSyncAndLaunch}>
              <Icon name="zap" className="h-3.5 w-3.5" /> {custom ? 'Sync & Run Project' : 'Sync & Launch Editor'}
            </button>
          </div>
        </div>
        <SyncConsole
          provider="perforce"
          heading={`Sync Console (${p4.filesProcessed} files processed)`}
          lines={p4.consoleLines}
          syncing={p4.syncing}
          onClear={p4.clearConsole}
          onDiagnose={props.onDiagnose}
        />
        <StatusLine text={props.statusLine} hidden={props.statusHidden} action="Perforce Launch / Sync Error" onDiagnose={props.onDiagnose} />
      </section>

      {props.configureOpen && (
        <section className={`${PANEL} space-y-4`}>
          <ProviderToggle provider="perforce" onPick={props.onPickProvider} />
          <div className="flex flex-wrap items-center gap-2 text-xs text-slate-300">
            <span>Server: {settings.p4Port}</span>
            <span>•</span>
            <span>User: {settings.p4User || 'Not set'}</span>
            <button type="button" className="text-indigo-300 underline" onClick={p4.openLogin}>
              (Switch User)
            </button>
            <button type="button" className={BUTTON} title="Refresh Perforce connection" aria-label="Refresh Perforce connection" disabled={p4.checking} onClick={() => void p4.checkP4Status(true)}>
              <Icon name={p4.checking ? 'loader' : 'refresh'} className="h-3.5 w-3.5" />
            </button>
          </div>
          <div className="grid gap-4 md:grid-cols-3">
            <label className="block">
              <span className={LABEL}>Local Perforce Workspace</span>
              <select className={FIELD} value={p4.selected} title={workspaceText(p4.workspaces, p4.selected)} onChange={(event) => p4.pickWorkspace(event.target.value)}>
                <option value="">-- Select Workspace --</option>
                {p4.workspaces.map((workspace) => (
                  <option key={workspace.client} value={workspace.client}>
                    {`${workspace.client} (${workspace.root})`}
                  </option>
                ))}
              </select>
              {p4.workspaces.length === 0 && <span className="mt-1 block text-xs text-amber-300">{`No client workspaces found for ${settings.p4User}.`}</span>}
            </label>
            <ProjectFileField kind={kind} files={engines.projectFiles} value={engines.projectFile} onChange={(file) => engines.pickProjectFile(file, record)} />
            {custom ? (
              <CustomCommandField label="Custom Build / Run Command" value={engines.customCommand} onChange={engines.setCustomCommand} />
            ) : (
              <EngineChoice label="Target Engine Editor" emptyText="No engine auto-detected. Specify in Settings." engines={engines.engines} value={engines.selectedEngine} onChange={engines.pickEngine} />
            )}
          </div>
        </section>
      )}

      <section className={PANEL} data-tour-id="dev-source-control-panel">
        <ChangelistHeading
          title="Recent Depot Changelists "
          count={p4.changelists.length}
          loading={p4.changelistsLoading}
          onSummary={p4.changelists.length > 0 ? props.onSummary : undefined}
          onRefresh={() => void p4.loadP4Changelists()}
          refreshDisabled={p4.changelistsLoading || !p4.selected}
        />
        {p4.changelistsLoading && p4.changelists.length === 0 ? (
          <p className="flex items-center gap-2 text-xs text-slate-400">
            <Icon name="loader" className="h-3.5 w-3.5" /> Querying recent changelists from depot...
          </p>
        ) : p4.changelists.length === 0 ? (
          <p className="text-xs text-slate-400">{`No recent changelists found for ${record?.stream || app.developmentConfig?.depotPath || ''}. Click Refresh to query Perforce.`}</p>
        ) : (
          <ul className="space-y-2">
            {p4.changelists.map((change) => (
              <li key={change.changelist} className="rounded-lg border border-slate-800 bg-slate-950/60 p-3">
                <div className="mb-1 flex flex-wrap items-center gap-2 text-xs text-slate-400">
                  <span className="font-mono font-bold text-indigo-300">CL {change.changelist}</span>
                  <span>{change.user}</span>
                  {change.client && <span>@{change.client}</span>}
                  <span>{change.date}</span>
                </div>
                <TaskKeyText text={change.description} onOpenTask={props.onOpenTask} />
              </li>
            ))}
          </ul>
        )}
      </section>

      {p4.loginOpen && (
        <P4LoginDialog
          user={p4.formUser}
          server={p4.formServer}
          password={p4.password}
          error={p4.loginError}
          onUser={p4.setFormUser}
          onServer={p4.setFormServer}
          onPassword={p4.setPassword}
          onCancel={p4.closeLogin}
          onSubmit={() => void p4.submitP4Login()}
        />
      )}
    </div>
  );
}
