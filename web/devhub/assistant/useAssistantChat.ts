// The panel's conversation: the history (kept in page storage), the calls' executions, one
// turn at a time, Stop, Clear, and the Run/Skip answers of waiting cards. Closing the panel
// stops the turn in progress.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { AiChatMessage, AiPromptContext, StreamChatRequest } from '../../frame/ai/ai_service';
import type { KeyValueStorage } from '../../frame/storage/page_storage';
import { runTurn } from './conversation';
import { historyKey, loadHistory, saveHistory, stopStreaming, type ToolExecution } from './panel_rules';
import type { AgentToolCall, AgentToolResult } from './tool_types';

export interface ChatDeps {
  storage: KeyValueStorage;
  isConfigured: () => boolean;
  stream: (request: StreamChatRequest) => Promise<string>;
  execute: (call: AgentToolCall) => Promise<AgentToolResult>;
  // Read when a turn starts.
  context: () => AiPromptContext;
  onNeedKey: () => void;
}

export function useAssistantChat(deps: ChatDeps) {
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const historyRef = useRef<AiChatMessage[] | null>(null);
  historyRef.current ??= loadHistory(deps.storage);
  const [history, setHistory] = useState(historyRef.current);
  const [executions, setExecutions] = useState<Record<string, ToolExecution>>({});
  const [callIds, setCallIds] = useState<Record<string, string[]>>({});
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const controllerRef = useRef<AbortController | null>(null);
  const decisions = useRef(new Map<string, (run: boolean) => void>());
  const closed = useRef(false);

  const change = useCallback((next: (history: AiChatMessage[]) => AiChatMessage[]) => {
    historyRef.current = next(historyRef.current ?? []);
    setHistory(historyRef.current);
    // A turn that outlives a closed panel must not overwrite what the next one loads.
    if (!closed.current) saveHistory(depsRef.current.storage, historyRef.current);
  }, []);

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
        saveHistory(depsRef.current.storage, stopStreaming(historyRef.current ?? []));
      });
    };
  }, []);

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
      const userMessage: AiChatMessage = { id: `msg-${at}`, role: 'user', content: text, timestamp };
      const placeholder: AiChatMessage = { id: `asst-${at + 1}`, role: 'assistant', content: '', timestamp, isStreaming: true };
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
          execute: (call) => depsRef.current.execute(call),
          approve: (call, signal) =>
            new Promise<boolean>((resolve) => {
              decisions.current.set(call.id, resolve);
              signal.addEventListener('abort', () => resolve(false), { once: true });
            }).finally(() => decisions.current.delete(call.id)),
          append: (...messages) => change((list) => [...list, ...messages]),
          update: (id, next) => change((list) => list.map((message) => (message.id === id ? next(message) : message))),
          setExecution: (execution) => setExecutions((map) => ({ ...map, [execution.call.id]: execution })),
          setCallIds: (id, ids) => setCallIds((map) => ({ ...map, [id]: ids })),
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
    setExecutions({});
    setCallIds({});
    try {
      depsRef.current.storage.removeItem(historyKey(depsRef.current.storage));
    } catch {
      // Nothing more to remove.
    }
  }, [change]);

  return { history, executions, callIds, busy, busyRef, send, stop, decide, clear };
}
