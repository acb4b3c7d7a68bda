// The panel's conversation: the history (kept in page storage, each reply with what became of
// its tool calls), one turn at a time, Stop, Clear, and the Run/Skip answers of waiting cards.
// Closing the panel stops the turn in progress.
//
// The history is one account's: it is loaded and written through the scope of the account it
// was loaded for, so a turn still running when that account signs out writes nothing under the
// signed-out key. While a reply streams it is stored at most once a second, and when it ends.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { AiPromptContext, StreamChatRequest } from '../../frame/ai/ai_service';
import { accountScope, type AccountScope } from '../../frame/storage/account_scope';
import type { KeyValueStorage } from '../../frame/storage/page_storage';
import { runTurn } from './conversation';
import { HISTORY_KEY, loadHistory, saveHistory, stopStreaming } from './panel_rules';
import type { PlannedCall } from './planned_call';
import type { AssistantMessage } from './tool_runs';
import type { AgentToolCall, AgentToolResult } from './tool_types';

const SAVE_WHILE_STREAMING_MS = 1000;

export interface ChatDeps {
  storage: KeyValueStorage;
  // The account whose conversation this is (null: nobody signed in). The hook's user mounts it
  // afresh for another account.
  accountId: string | null;
  isConfigured: () => boolean;
  stream: (request: StreamChatRequest) => Promise<string>;
  execute: (call: AgentToolCall, plan?: PlannedCall) => Promise<AgentToolResult>;
  plan: (call: AgentToolCall) => PlannedCall;
  // Read when a turn starts.
  context: () => AiPromptContext;
  onNeedKey: () => void;
}

export function useAssistantChat(deps: ChatDeps) {
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const scopeRef = useRef<AccountScope | null>(null);
  scopeRef.current ??= accountScope(deps.storage, deps.accountId);
  const scope = scopeRef.current;
  const historyRef = useRef<AssistantMessage[] | null>(null);
  historyRef.current ??= loadHistory(scope);
  const [history, setHistory] = useState(historyRef.current);
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const controllerRef = useRef<AbortController | null>(null);
  const decisions = useRef(new Map<string, (run: boolean) => void>());
  const closed = useRef(false);

  const savedAt = useRef(Number.NEGATIVE_INFINITY);

  // A streamed piece changes only the reply's text: it is stored with the next change, the
  // reply's end, or once a second has passed since the last store.
  const change = useCallback(
    (next: (history: AssistantMessage[]) => AssistantMessage[], piece = false) => {
      historyRef.current = next(historyRef.current ?? []);
      setHistory(historyRef.current);
      // A turn that outlives a closed panel must not overwrite what the next one loads.
      if (closed.current) return;
      const at = Date.now();
      if (piece && at - savedAt.current < SAVE_WHILE_STREAMING_MS) return;
      savedAt.current = at;
      saveHistory(scope, historyRef.current);
    },
    [scope],
  );

  // Closing unmounts the panel. The check runs a moment later, so the development-mode
  // remount of a component does not count as a close.
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    closed.current = false;
    return () => {
      mounted.current = false;
      queueMicrotask(() => {
        if (mounted.current) return;
        closed.current = true;
        controllerRef.current?.abort();
        saveHistory(scope, stopStreaming(historyRef.current ?? []));
      });
    };
  }, [scope]);

  // Starts a turn; false when nothing was sent (empty text, a turn in progress, no key).
  const send = useCallback(
    (prompt: string): boolean => {
      const text = prompt.trim();
      if (text === '' || busyRef.current) return false;
      const current = depsRef.current;
      if (!current.isConfigured()) {
        current.onNeedKey();
        return false;
      }
      const at = Date.now();
      const timestamp = new Date(at).toISOString();
      const userMessage: AssistantMessage = { id: `msg-${at}`, role: 'user', content: text, timestamp };
      const placeholder: AssistantMessage = { id: `asst-${at + 1}`, role: 'assistant', content: '', timestamp, isStreaming: true };
      const before = historyRef.current ?? [];
      change((list) => [...list, userMessage, placeholder]);
      busyRef.current = true;
      setBusy(true);
      const controller = new AbortController();
      controllerRef.current = controller;
      void runTurn(
        { before, userMessage, placeholder, context: current.context(), signal: controller.signal },
        {
          stream: (request) => depsRef.current.stream(request),
          execute: (call, plan) => depsRef.current.execute(call, plan),
          plan: (call) => depsRef.current.plan(call),
          approve: (call, signal) =>
            new Promise<boolean>((resolve) => {
              decisions.current.set(call.id, resolve);
              signal.addEventListener('abort', () => resolve(false), { once: true });
            }).finally(() => decisions.current.delete(call.id)),
          append: (...messages) => change((list) => [...list, ...messages]),
          update: (id, next, piece) => change((list) => list.map((message) => (message.id === id ? next(message) : message)), piece),
          now: () => Date.now(),
        },
      ).finally(() => {
        busyRef.current = false;
        if (controllerRef.current === controller) controllerRef.current = null;
        setBusy(false);
      });
      return true;
    },
    [change],
  );

  const stop = useCallback(() => controllerRef.current?.abort(), []);

  const decide = useCallback((callId: string, run: boolean) => decisions.current.get(callId)?.(run), []);

  const clear = useCallback(() => {
    change(() => []);
    try {
      scope.remove(HISTORY_KEY);
    } catch {
      // Nothing more to remove.
    }
  }, [change, scope]);

  return { history, busy, busyRef, send, stop, decide, clear };
}
