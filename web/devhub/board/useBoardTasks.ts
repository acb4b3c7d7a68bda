// One title's task list as the board shows it: loaded from apiClient, changed at once by the
// board's own edits and then sent. Replies for a title the board no longer shows, and loads
// overtaken by a newer load, are dropped.
import { useCallback, useEffect, useState } from 'react';
import { apiClient } from '../../frame/api/client';
import type { CurrentUser, DeveloperTask, NewDeveloperTask } from '../../frame/api/types';
import { useReplyScope } from '../../frame/replies/useReplyScope';
import { patchTask, toCollaborators, withShownAssignee, type Collaborator } from './board_rules';

// The single-key patches the board sends for a task's fields.
export type TaskField = 'title' | 'description' | 'priority' | 'category' | 'assignedToUserId';

async function attempt(call: () => Promise<unknown>, onError: (error: unknown) => void): Promise<void> {
  try {
    await call();
  } catch (error) {
    onError(error);
  }
}

export function useBoardTasks(appId: string) {
  const [tasks, setTasks] = useState<DeveloperTask[]>([]);
  const [loading, setLoading] = useState(true);
  const [collaborators, setCollaborators] = useState<Collaborator[]>([]);
  // Leaving the board (or the title) makes every pending reply stale.
  const scope = useReplyScope(appId);

  const loadTasks = useCallback(async () => {
    const ticket = scope.begin('load');
    setLoading(true);
    try {
      const list = await apiClient.getDeveloperTasks(appId);
      if (ticket.current()) setTasks(list);
    } catch (error) {
      console.warn('Failed to load tasks:', error);
    } finally {
      if (ticket.current()) setLoading(false);
    }
  }, [appId, scope]);

  useEffect(() => {
    void loadTasks();
    const ticket = scope.begin('collaborators');
    void (async () => {
      try {
        const list = await apiClient.getAppAccess(appId);
        if (ticket.current()) setCollaborators(toCollaborators(list));
      } catch (error) {
        console.warn('Failed to load collaborators:', error);
      }
    })();
  }, [appId, loadTasks, scope]);

  const changeStatus = (taskId: string, status: DeveloperTask['status']) => {
    setTasks((list) => patchTask(list, taskId, { status, updatedAt: new Date().toISOString() }));
    void attempt(() => apiClient.updateDeveloperTask(taskId, appId, { status }), (error) => {
      console.warn('Failed to update task status:', error);
      void loadTasks();
    });
  };

  // Shown at once; a failed save is not reported and the edit stays until the next load.
  const saveField = (taskId: string, field: TaskField, value: string | null) => {
    void attempt(() => apiClient.updateDeveloperTask(taskId, appId, { [field]: value }), () => undefined);
  };

  const editLocally = (taskId: string, patch: Partial<DeveloperTask>) => setTasks((list) => patchTask(list, taskId, patch));

  // `viewer`: the signed-in user, whose name a task assigned to them is shown with.
  const createTask = async (body: NewDeveloperTask, viewer: CurrentUser | null): Promise<DeveloperTask> => {
    const ticket = scope.begin();
    const created = withShownAssignee(await apiClient.createDeveloperTask(body), collaborators, viewer);
    if (ticket.current()) setTasks((list) => [...list, created]);
    return created;
  };

  const deleteTask = (taskId: string) => {
    setTasks((list) => list.filter((task) => task.id !== taskId));
    void attempt(() => apiClient.deleteDeveloperTask(taskId, appId), (error) => {
      console.warn('Failed to delete task:', error);
      void loadTasks();
    });
  };

  const appendTasks = (added: DeveloperTask[]) => setTasks((list) => [...list, ...added]);

  return { tasks, loading, collaborators, loadTasks, changeStatus, saveField, editLocally, createTask, deleteTask, appendTasks };
}
