// The developer hub of one title: source control, engine launches, the task board and the
// playtesters' feedback. The shell mounts a fresh hub per title.
import { useEffect, useMemo, useRef, useState } from 'react';
import { apiClient } from '../frame/api/client';
import { DIALOG_LOADING } from '../frame/ui/loading_states';
import { lazyComponent } from '../frame/ui/lazy_component';
import type { Activity, CurrentUser, FeedbackItem } from '../frame/api/types';
import type { AppLocalState, LauncherSettings } from '../frame/native/types';
import type { CatalogApp } from '../frame/catalog/types';
import type { HubTab } from '../frame/shell/navigation';
import type { HubDeps } from './hub/hub_deps';
import { HubHeader } from './hub/HubHeader';
import {
  changelistSummaryPrompt,
  chooseProvider,
  configureInitiallyOpen,
  engineKind,
  findTaskForKey,
  initialKvscDir,
  visibilityBadge,
  type Provider,
} from './hub/hub_rules';
import { KvscPanel } from './hub/KvscPanel';
import { PerforcePanel } from './hub/PerforcePanel';
import { buildIntegrationPrompt } from './hub/sdk_prompt';
import { FeedbackTab } from './feedback/FeedbackTab';
import { useFeedbackFromGames } from './feedback/useFeedbackFromGames';
import { KanbanBoard } from './board/KanbanBoard';
import { useEngines } from './hub/useEngines';
import { useKvsc } from './hub/useKvsc';
import { usePerforce } from './hub/usePerforce';
import { useStateRef } from './hub/useStateRef';
import { resetHubCaches } from './hub/status_cache';
import { sessionEnd } from '../frame/session/session_end';
import { useReplyScope } from '../frame/replies/useReplyScope';
import { useCopiedMark } from '../frame/ui/useCopiedMark';

// What the hubs keep for the whole page goes with the account that used them.
sessionEnd.onSessionEnd(resetHubCaches);

// The AI dialogs load when they first open.
const ErrorDiagnosticsModal = lazyComponent(() => import('./dialogs/diagnostics/ErrorDiagnosticsModal').then((m) => m.ErrorDiagnosticsModal), DIALOG_LOADING, (props) => props.isOpen, { name: 'Error diagnostics' });
const SentimentDigestModal = lazyComponent(() => import('../frame/dialogs/digest/SentimentDigestModal').then((m) => m.SentimentDigestModal), DIALOG_LOADING, (props) => props.isOpen, { name: 'The sentiment digest' });

export interface DeveloperHubProps {
  app: CatalogApp;
  settings: LauncherSettings;
  appState: AppLocalState;
  onUpdateAppState: (state: AppLocalState) => Promise<void>;
  onUpdateSettings: (settings: LauncherSettings) => Promise<void>;
  currentUser: CurrentUser | null;
  onSetActivity: (activity: Activity | null) => void;
  initialHubTab: 'engine' | 'tasks' | 'feedback';
  onOpenAiAssistant: (prompt?: string) => void;
  onOpenAdmin?: () => void;
}

const COPIED_MS = 3_000;
const TASK_MESSAGE_MS = 5_000;

// The shell keeps and saves the record; the hub neither waits for it nor reports a failure.
function handOver(send: () => unknown): void {
  try {
    void Promise.resolve(send()).catch(() => undefined);
  } catch {
    // A failed save is not reported.
  }
}

export function DeveloperHub(props: DeveloperHubProps) {
  const { app, settings, appState, currentUser, initialHubTab, onOpenAiAssistant } = props;
  const [tab, setTab] = useState<HubTab>(initialHubTab || 'engine');
  const [provider, setProvider, providerRef] = useStateRef<Provider>(() => chooseProvider(app, appState));
  const [initialDirectory] = useState(() => initialKvscDir(app, appState));
  const [configureOpen, setConfigureOpen] = useState(() => configureInitiallyOpen(chooseProvider(app, appState), initialDirectory, appState));
  const [statusLine, setStatusLine] = useState<string | null>(null);
  const [selectedTaskId, setSelectedTaskId] = useState<string | null>(null);
  const [diagnostics, setDiagnostics] = useState({ open: false, error: '', action: '' });
  const [feedback, setFeedback] = useState<FeedbackItem[]>([]);
  const [feedbackLoading, setFeedbackLoading] = useState(false);
  const [digestOpen, setDigestOpen] = useState(false);
  const [taskMessage, setTaskMessage] = useState<string | null>(null);
  const { copied, copy } = useCopiedMark<'prompt'>(COPIED_MS);

  const live = useRef(props);
  live.current = props;
  const written = useRef<Partial<AppLocalState>>({});
  const alive = useRef(true);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  useEffect(() => {
    alive.current = true;
    const pending = timers.current;
    return () => {
      alive.current = false;
      pending.forEach(clearTimeout);
    };
  }, []);
  const later = (run: () => void, ms: number) => {
    const id = setTimeout(() => {
      timers.current.delete(id);
      run();
    }, ms);
    timers.current.add(id);
  };

  const deps = useMemo<HubDeps>(
    () => ({
      inputs: () => ({ app: live.current.app, settings: live.current.settings, currentUser: live.current.currentUser, provider: providerRef.current }),
      stateNow: () => ({ ...live.current.appState, ...written.current }),
      saveState: (fields) => {
        written.current = { ...written.current, ...fields };
        if (!alive.current) return;
        const record = { ...live.current.appState, ...written.current };
        handOver(() => live.current.onUpdateAppState(record));
      },
      setStatus: (text) => {
        if (alive.current) setStatusLine(text);
      },
      reportActivity: (activity) => {
        if (alive.current) live.current.onSetActivity?.(activity);
      },
    }),
    [providerRef],
  );

  const engines = useEngines(deps);
  const p4 = usePerforce(deps, { engines, onUpdateSettings: props.onUpdateSettings });
  const kvsc = useKvsc(deps, engines, initialDirectory);
  const feedbackLoads = useReplyScope(app.id);
  // Effects below run on their triggers only; the operations they call read the latest state.
  const hooks = useRef({ engines, p4, kvsc });
  hooks.current = { engines, p4, kvsc };

  // The shell's requested tab; the hub's own changes are not reported back.
  useEffect(() => {
    setTab(initialHubTab || 'engine');
  }, [initialHubTab]);

  // Only the latest load lands (the header's Refresh may overtake the first).
  // Gives the list it loaded, or null when it failed or was overtaken.
  const loadFeedback = async (): Promise<FeedbackItem[] | null> => {
    const ticket = feedbackLoads.begin('load');
    setFeedbackLoading(true);
    try {
      const items = await apiClient.getDeveloperFeedback(app.id);
      if (!ticket.current()) return null;
      setFeedback(items);
      return items;
    } catch {
      if (ticket.current()) setFeedback([]);
      return null;
    } finally {
      if (ticket.current()) setFeedbackLoading(false);
    }
  };
  useEffect(() => {
    void loadFeedback();
    // Loaded once per hub, on the header's Refresh, and when a game sends this title a report.
  }, []);
  useFeedbackFromGames(app.id, loadFeedback);

  // New Perforce settings replace the credentials of a login made in this hub.
  const firstSettings = useRef(true);
  useEffect(() => {
    if (firstSettings.current) {
      firstSettings.current = false;
      return;
    }
    hooks.current.p4.settingsChanged();
  }, [settings.p4Port, settings.p4User]);

  // Perforce and engines, whatever the provider.
  const engine = app.developmentConfig?.engine;
  useEffect(() => {
    const { p4: perforce, engines: editors } = hooks.current;
    void perforce.checkP4Status(false);
    void editors.detectEngines(false);
    const record = perforce.selectedRecord();
    if (record) void editors.scanProjects(record.root, record.client);
  }, [settings.p4Port, settings.p4User, engine, provider]);

  // A Godot path saved in Settings is in force at once: the engine list is keyed by it, so the
  // detection runs with the new path (a key seen before is served from the cache).
  const firstGodotSetting = useRef(true);
  useEffect(() => {
    if (firstGodotSetting.current) {
      firstGodotSetting.current = false;
      return;
    }
    void hooks.current.engines.detectEngines(false);
  }, [settings.godotExecutablePath]);

  // kvsc, whatever the provider.
  useEffect(() => {
    const { kvsc: tools } = hooks.current;
    void tools.checkKvscStatus(false);
    const directory = tools.currentDirectory();
    if (directory.trim()) void tools.loadKvscInfo(directory);
  }, [settings.kvscExecutablePath, settings.kvscGuiExecutablePath]);

  const pickProvider = (next: Provider) => {
    setProvider(next);
    deps.saveState({ sourceControlOverride: next });
    void engines.detectEngines(false);
    if (next === 'kvsc') {
      void kvsc.checkKvscStatus(false);
      const directory = kvsc.currentDirectory();
      if (directory.trim()) void kvsc.loadKvscInfo(directory);
    } else {
      void p4.checkP4Status(false);
    }
  };

  const openTask = async (key: string) => {
    setTab('tasks');
    const tasks = await apiClient.getDeveloperTasks(app.id);
    const task = findTaskForKey(tasks, key);
    if (task && alive.current) setSelectedTaskId(task.id);
  };

  const syncToRevision = (revision: number) => {
    setTab('engine');
    if (providerRef.current === 'kvsc') void kvsc.syncKvsc(revision);
    else void p4.syncP4(revision);
  };

  const syncAndLaunch = async () => {
    const choice = engines.currentChoice();
    const record = p4.selectedRecord();
    if (!(await p4.syncP4())) return;
    if (record) await engines.launchProject(record, choice);
  };

  // A refused write shows no confirmation and is not reported.
  const copyPrompt = () => void copy('prompt', buildIntegrationPrompt(app));

  const openDiagnostics = (error: string, action: string) => setDiagnostics({ open: true, error, action });
  const onTaskCreated = (taskKey: string) => {
    setTaskMessage(`Created task [${taskKey}] on Kanban!`);
    later(() => setTaskMessage(null), TASK_MESSAGE_MS);
  };

  const kind = engineKind(app);
  const enabled = app.developmentConfig?.enabled === true;
  const statusHidden = p4.syncing || kvsc.syncing;
  const selectedEngineRecord = engines.engines.find((record) => record.executablePath === engines.selectedEngine);
  const perforceRecord = p4.workspaces.find((workspace) => workspace.client === p4.selected);
  const summary = onOpenAiAssistant ? () => onOpenAiAssistant(changelistSummaryPrompt(provider, app.name)) : undefined;

  const shared = {
    app,
    settings,
    kind,
    engines,
    configureOpen,
    onToggleConfigure: () => setConfigureOpen((open) => !open),
    onPickProvider: pickProvider,
    statusLine,
    statusHidden,
    onDiagnose: openDiagnostics,
    onOpenTask: (key: string) => void openTask(key),
    onSummary: summary,
  };

  return (
    <section className="flex h-full flex-col gap-4 overflow-y-auto p-6" data-testid="developer-hub" data-hub-tab={tab}>
      <HubHeader
        tab={tab}
        onTab={setTab}
        openFeedback={feedback.filter((item) => item.status === 'open').length}
        visibility={visibilityBadge(app)}
        copied={copied === 'prompt'}
        onCopyPrompt={copyPrompt}
        onDiagnostics={() => openDiagnostics('', '')}
        feedbackLoading={feedbackLoading}
        onRefreshFeedback={() => void loadFeedback()}
      />

      {tab === 'engine' &&
        (!enabled ? (
          <div className="rounded-xl border border-amber-800 bg-amber-950/30 p-6" data-tour-id="dev-sync-launch-bar">
            <h3 className="text-base font-bold text-amber-200">Developer Mode Not Configured</h3>
            <p className="mt-1 text-sm text-amber-100/80">
              This game is currently packaged-only. To enable source control sync and editor launching, configure the development setup in the Admin Studio.
            </p>
          </div>
        ) : provider === 'kvsc' ? (
          <KvscPanel
            {...shared}
            kvsc={kvsc}
            onLaunch={() => void engines.launchKvscProject(kvsc.currentDirectory(), engines.currentChoice())}
            onSyncAndLaunch={() => void kvsc.syncAndLaunchKvsc(engines.currentChoice())}
          />
        ) : (
          <PerforcePanel
            {...shared}
            p4={p4}
            onSyncOnly={() => void p4.syncP4()}
            onLaunch={() => {
              const record = p4.selectedRecord();
              if (record) void engines.launchProject(record, engines.currentChoice());
            }}
            onSyncAndLaunch={() => void syncAndLaunch()}
          />
        ))}

      {tab === 'tasks' && (
        <KanbanBoard
          app={app}
          currentUser={currentUser ?? null}
          activeProvider={provider}
          kvscChangelists={kvsc.changelists}
          p4Changelists={p4.changelists}
          selectedTaskId={selectedTaskId}
          onSelectTask={setSelectedTaskId}
          onOpenAiAssistant={onOpenAiAssistant}
          onSyncToRev={syncToRevision}
        />
      )}

      {/* Kept mounted so a selection, filters, notes being typed and a running triage outlast a
          visit to another tab. */}
      <div hidden={tab !== 'feedback'}>
        <FeedbackTab
          app={app}
          feedback={feedback}
          onFeedbackChange={setFeedback}
          loading={feedbackLoading}
          message={taskMessage}
          onOpenDigest={() => setDigestOpen(true)}
          onOpenTask={(task) => {
            setTab('tasks');
            setSelectedTaskId(task.id);
          }}
          onOpenAiAssistant={onOpenAiAssistant}
        />
      </div>

      <ErrorDiagnosticsModal
        isOpen={diagnostics.open}
        onClose={() => setDiagnostics((current) => ({ ...current, open: false }))}
        app={app}
        initialErrorText={diagnostics.error}
        initialCommandOrAction={diagnostics.action}
        recentSyncLogs={provider === 'kvsc' ? kvsc.consoleLines : p4.consoleLines}
        engineType={selectedEngineRecord?.engineType ?? engine ?? ''}
        engineVersion={selectedEngineRecord?.version ?? app.developmentConfig?.engineVersion ?? ''}
        sourceControl={provider}
        workspacePath={provider === 'kvsc' ? kvsc.directory : perforceRecord?.root || app.developmentConfig?.projectRelativePath || ''}
        onOpenAiAssistant={onOpenAiAssistant}
        onTaskCreated={onTaskCreated}
      />
      {digestOpen && <SentimentDigestModal isOpen app={app} feedbacks={feedback} onClose={() => setDigestOpen(false)} onOpenAiAssistant={onOpenAiAssistant} />}
    </section>
  );
}
