// Orvel Copilot, the assistant's side panel: a conversation with the chosen provider whose
// tool calls act on the launcher and show as cards. The shell mounts it only while it is open.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { Activity, CurrentUser, DeveloperTask } from '../frame/api/types';
import type { AppLocalState, KvscChangelist, LauncherSettings, P4Changelist } from '../frame/native/types';
import type { CatalogApp } from '../frame/catalog/types';
import { aiService } from '../frame/ai/ai_service';
import { defaultShellSettings } from '../frame/shell/shell_settings';
import { pageStorage } from '../frame/storage/page_storage';
import { useCopiedMark } from '../frame/ui/useCopiedMark';
import { Composer } from './assistant/Composer';
import { executeAgentTool } from './assistant/execute_tool';
import { MessageItem } from './assistant/MessageItem';
import { ContextBar, PanelHeader } from './assistant/PanelHeader';
import { pinnedContext, planCall } from './assistant/planned_call';
import { isToolResultMessage, promptContext, quickActions, recentChangelists, type QuickAction } from './assistant/panel_rules';
import type { AgentToolContext } from './assistant/tool_types';
import { useAssistantChat } from './assistant/useAssistantChat';

export interface AssistantPanelProps {
  isOpen: boolean;
  onClose: () => void;
  onOpenSettings: (tab?: string) => void;
  selectedApp: CatalogApp | null;
  appStates?: Record<string, AppLocalState>;
  currentUser: CurrentUser | null;
  personaMode: 'player' | 'developer';
  recentP4Changelists?: P4Changelist[];
  recentKvscChangelists?: KvscChangelist[];
  selectedTask?: DeveloperTask | null;
  initialPrompt: string | null;
  onClearInitialPrompt: () => void;
  apps?: CatalogApp[];
  settings?: LauncherSettings;
  onSelectApp: (appId: string) => void;
  onNavigateView: (view: string) => void;
  onSetActivity: (activity: Activity) => void;
}

const { uiScale: _scale, ...PANEL_DEFAULT_SETTINGS } = defaultShellSettings(1);
const NO_STATES: Record<string, AppLocalState> = {};
const NONE: never[] = [];
const AI_TAB = 'ai_assistant';
const FOCUS_DELAY_MS = 150;

// The conversation is the signed-in account's: another account (or a sign-out) mounts the panel
// afresh, which stops the turn of the one before and stores it under that account's own key.
export function AssistantPanel(props: AssistantPanelProps) {
  const accountId = props.currentUser?.id ?? null;
  return <AccountPanel key={accountId ?? ''} accountId={accountId} {...props} />;
}

function AccountPanel({ accountId, ...props }: AssistantPanelProps & { accountId: string | null }) {
  const { isOpen, onClose, onOpenSettings, selectedApp, currentUser, personaMode, initialPrompt, onClearInitialPrompt, onNavigateView } = props;
  const p4Changelists = props.recentP4Changelists ?? NONE;
  const kvscChangelists = props.recentKvscChangelists ?? NONE;
  const task = props.selectedTask ?? null;

  const [configured, setConfigured] = useState(() => aiService.isConfigured());
  const [model, setModel] = useState(() => aiService.getActiveModel());
  const [provider, setProvider] = useState(() => aiService.getSettings().provider);
  const [input, setInput] = useState('');
  const { copied: copiedId, copy: copyText } = useCopiedMark<string>();
  const inputRef = useRef<HTMLTextAreaElement | null>(null);
  const endRef = useRef<HTMLDivElement | null>(null);

  const context = promptContext({ selectedApp, personaMode, currentUser, selectedTask: task, recentP4Changelists: p4Changelists, recentKvscChangelists: kvscChangelists });
  const apps = props.apps ?? NONE;
  const toolContext: AgentToolContext = {
    apps: apps.length > 0 ? apps : selectedApp ? [selectedApp] : [],
    selectedApp,
    appStates: props.appStates ?? NO_STATES,
    settings: props.settings ?? PANEL_DEFAULT_SETTINGS,
    currentUser,
    personaMode,
    onSelectApp: props.onSelectApp,
    onNavigateView,
    onSetActivity: props.onSetActivity,
  };
  // Tools read the launcher as it is when they run, not when the turn began.
  const toolContextRef = useRef(toolContext);
  toolContextRef.current = toolContext;
  const contextRef = useRef(context);
  contextRef.current = context;

  const chat = useAssistantChat({
    storage: pageStorage,
    accountId,
    isConfigured: () => aiService.isConfigured(),
    stream: (request) => aiService.streamChat(request),
    execute: (call, plan) => executeAgentTool(call, plan ? pinnedContext(toolContextRef.current, plan) : toolContextRef.current),
    plan: (call) => planCall(call, toolContextRef.current),
    context: () => contextRef.current,
    onNeedKey: () => onOpenSettings(AI_TAB),
  });
  const { history, busy } = chat;

  useEffect(
    () =>
      aiService.subscribe(() => {
        setConfigured(aiService.isConfigured());
        setModel(aiService.getActiveModel());
        setProvider(aiService.getSettings().provider);
      }),
    [],
  );

  useEffect(() => {
    if (isOpen) endRef.current?.scrollIntoView?.({ behavior: 'smooth' });
  }, [isOpen, history, busy]);

  useEffect(() => {
    if (!isOpen) return;
    const timer = setTimeout(() => inputRef.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [isOpen]);

  useEffect(() => {
    if (!isOpen) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [isOpen, onClose]);

  // A prompt handed over by another view waits while a reply is in progress and is tried
  // again only when it or the open flag changes.
  useEffect(() => {
    if (!initialPrompt || !isOpen || chat.busyRef.current) return;
    chat.send(initialPrompt);
    onClearInitialPrompt();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [initialPrompt, isOpen]);

  // Rows are drawn again only when their own message changes, not for every streamed piece of
  // another one, so their callbacks stay the same.
  const navigateRef = useRef(onNavigateView);
  navigateRef.current = onNavigateView;
  const navigate = useCallback((view: string) => navigateRef.current(view), []);
  // A clipboard failure shows no check mark and is not reported.
  const copy = useCallback((id: string, text: string) => void copyText(id, text), [copyText]);

  const actions = useMemo(() => quickActions(personaMode, selectedApp?.name, task), [personaMode, selectedApp?.name, task]);
  const shown = useMemo(() => history.filter((message) => !isToolResultMessage(message)), [history]);

  if (!isOpen) return null;

  const sendTyped = () => {
    if (chat.send(input)) setInput('');
  };
  const sendAction = (action: QuickAction) => chat.send(action.prompt);
  const clear = () => {
    if (window.confirm('Clear assistant conversation history?')) chat.clear();
  };

  return (
    <aside
      aria-label="Orvel Copilot"
      data-testid="assistant-panel"
      className="fixed inset-y-0 right-0 z-30 flex w-full flex-col border-l border-slate-800 bg-[#0f141b] shadow-2xl sm:w-[440px]"
    >
      <PanelHeader model={model} provider={String(provider)} canClear={history.length > 0} onOpenSettings={() => onOpenSettings(AI_TAB)} onClear={clear} onClose={onClose} />
      <ContextBar app={selectedApp} personaMode={personaMode} task={task} changelistCount={recentChangelists(p4Changelists, kvscChangelists).length} />

      <div className="min-h-0 flex-1 overflow-y-auto px-4 py-3">
        {!configured ? (
          <div className="rounded-xl border border-amber-500/40 bg-amber-500/10 p-4 text-sm">
            <h3 className="font-semibold text-amber-200">API Key Required</h3>
            <p className="mt-1 text-slate-300">Connect your Google Gemini (free tier), Claude, or OpenAI API key in settings to activate Orvel Copilot.</p>
            <button type="button" onClick={() => onOpenSettings(AI_TAB)} className="mt-3 rounded-lg bg-indigo-600 px-3 py-1.5 text-xs font-semibold text-white hover:bg-indigo-500">
              Open AI Settings
            </button>
          </div>
        ) : (
          history.length === 0 && (
            <div className="space-y-3 text-sm">
              <h3 className="font-semibold text-white">Welcome to Orvel Copilot</h3>
              <p className="text-slate-400">Your agentic assistant for syncing source control, launching editors, inspecting Kanban tasks, and diagnosing bugs.</p>
              <div className="text-xs font-semibold uppercase tracking-wide text-slate-500">Agentic Quick Actions:</div>
              <div className="flex flex-col gap-2">
                {actions.map((action) => (
                  <button key={action.label} type="button" onClick={() => sendAction(action)} className="rounded-lg border border-slate-700 bg-slate-900 px-3 py-2 text-left text-slate-200 hover:border-indigo-500">
                    {action.label}
                  </button>
                ))}
              </div>
            </div>
          )
        )}
        <ol className="space-y-4">
          {shown.map((message) => (
            <MessageItem
              key={message.id}
              message={message}
              copied={copiedId === message.id}
              onCopy={copy}
              onNavigateView={navigate}
              onDecide={chat.decide}
            />
          ))}
        </ol>
        <div ref={endRef} />
      </div>

      {history.length > 0 && !busy && (
        <div className="flex flex-wrap gap-1.5 border-t border-slate-800 px-4 pt-2">
          {actions.slice(0, 4).map((action) => (
            <button key={action.label} type="button" onClick={() => sendAction(action)} className="rounded-full border border-slate-700 px-2.5 py-1 text-[11px] text-slate-300 hover:border-indigo-500 hover:text-white">
              {action.label}
            </button>
          ))}
        </div>
      )}
      <Composer value={input} onChange={setInput} onSend={sendTyped} onStop={chat.stop} configured={configured} busy={busy} inputRef={inputRef} />
    </aside>
  );
}
