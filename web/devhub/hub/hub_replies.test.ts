// The hub's loads that a later choice overtakes: an earlier workspace's answer coming last
// neither shows nor is saved as the title's choice.
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { KvscWorkspaceInfo } from '../../frame/native/types';
import { deferred } from '../../frame/testing/deferred';
import type { HubDeps } from './hub_deps';

const native = vi.hoisted(() => ({ getWorkspaceInfo: vi.fn(), getChanges: vi.fn(), scanWorkspaceProjects: vi.fn() }));
vi.mock('../../frame/native/wrappers', async (original) => {
  const real = await original<typeof import('../../frame/native/wrappers')>();
  return {
    ...real,
    nativeKvsc: { ...real.nativeKvsc, getWorkspaceInfo: native.getWorkspaceInfo, getChanges: native.getChanges },
    nativeEngines: { ...real.nativeEngines, scanWorkspaceProjects: native.scanWorkspaceProjects },
  };
});

const { useKvsc } = await import('./useKvsc');
const { useEngines } = await import('./useEngines');

function hubDeps() {
  const saved: Record<string, unknown>[] = [];
  const deps: HubDeps = {
    inputs: () => ({ app: { id: 'vantrel', name: 'Vantrel', developmentConfig: { engine: 'godot' } } as never, settings: {} as never, currentUser: null, provider: 'kvsc' }),
    stateNow: () => ({ appId: 'vantrel' }),
    saveState: (fields) => void saved.push(fields),
    setStatus: () => undefined,
    reportActivity: () => undefined,
  };
  return { deps, saved };
}

describe('an earlier workspace answering last', () => {
  it('kvsc: the later folder\'s information stays shown and saved', async () => {
    const first = deferred<KvscWorkspaceInfo>();
    native.getWorkspaceInfo.mockImplementation((dir: string) => (dir === '/old' ? first.promise : Promise.resolve({ workspaceId: 'new-ws' })));
    native.getChanges.mockResolvedValue([]);
    const { deps, saved } = hubDeps();
    const engines = {} as never;
    const hook = renderHook(() => useKvsc(deps, engines, ''));
    let older!: Promise<void>;
    act(() => {
      older = hook.result.current.loadKvscInfo('/old');
    });
    await act(() => hook.result.current.loadKvscInfo('/new'));
    first.resolve({ workspaceId: 'old-ws' } as KvscWorkspaceInfo);
    await act(() => older);
    expect(hook.result.current.info).toEqual({ workspaceId: 'new-ws' });
    expect(saved).toEqual([{ kvscWorkspacePath: '/new', localPathOverride: '/new' }]);
  });

  it('Perforce: the later workspace\'s project scan stays shown and saved', async () => {
    const first = deferred<string[]>();
    native.scanWorkspaceProjects.mockImplementation((root: string) => (root === '/old' ? first.promise : Promise.resolve(['new.godot'])));
    const { deps, saved } = hubDeps();
    const hook = renderHook(() => useEngines(deps));
    let older!: Promise<void>;
    act(() => {
      older = hook.result.current.scanProjects('/old', 'old-client');
    });
    await act(() => hook.result.current.scanProjects('/new', 'new-client'));
    first.resolve(['old.godot']);
    await act(() => older);
    expect(hook.result.current.projectFiles).toEqual(['new.godot']);
    expect(saved.map((fields) => fields.selectedWorkspace)).toEqual(['new-client']);
  });
});
