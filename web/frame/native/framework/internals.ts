// The object the desktop shell injects into the top frame of our own origin before the page's
// scripts run. The page reaches it only through the three framework modules beside this file.

export interface NativeEventEnvelope {
  event: string;
  id: number;
  payload: unknown;
}

export interface TovrenInternals {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (envelope: NativeEventEnvelope) => void): number | Promise<number>;
  unlisten(id: number): void | Promise<void>;
  version(): Promise<string>;
  ready(): void;
}

declare global {
  interface Window {
    __TOVREN_INTERNALS__?: TovrenInternals;
  }
}

// Type-only module: the framework modules read the object themselves so that no shared code
// ends up between them and the main bundle.
export {};
