// Playtesters' feedback and the developers' task board.
import { failure, json, type ApiRequest, type Router } from './http';
import { body, requireUser } from './routes_accounts';
import type { Json, WebApiState } from './state';

export function registerTaskRoutes(router: Router, state: WebApiState): void {
  const withUser = requireUser(state);

  // Feedback.
  router.on('POST', '/api/feedback', withUser((request, user) => {
    const { appId, category, title, content, source, metadata } = body(request);
    if (typeof title !== 'string' || typeof content !== 'string' || content.trim() === '') return failure(400, 'Title and content are required');
    const item = {
      id: state.nextId('feedback'),
      appId: appId ?? null,
      category: category ?? 'other',
      title,
      content,
      status: 'open',
      devNotes: '',
      adminNotes: '',
      userId: user.id,
      userName: user.displayName,
      userEmail: user.email,
      createdAt: state.now(),
      ...(source !== undefined ? { source } : {}),
      ...(metadata !== undefined ? { metadata } : {}),
    };
    state.feedback.push(item);
    return json({ success: true, feedback: item }, 201);
  }));

  const feedbackFilter = (request: ApiRequest) => (item: Json) =>
    ['appId', 'status', 'category'].every((key) => !request.query.get(key) || item[key] === request.query.get(key));

  router.on('GET', '/api/developer/feedback', withUser((request) => json({ feedback: state.feedback.filter(feedbackFilter(request)) })));

  router.on('PATCH', '/api/developer/feedback/:id', withUser((request) => {
    const item = state.feedback.find((f) => f.id === request.params.id);
    if (!item) return failure(404, 'Feedback not found');
    const { status, devNotes } = body(request);
    if (status !== undefined) item.status = status;
    if (devNotes !== undefined) item.devNotes = devNotes;
    return json({ success: true });
  }));

  router.on('GET', '/api/admin/feedback', withUser((request) => json({ feedback: state.feedback.filter(feedbackFilter(request)) })));

  router.on('PATCH', '/api/admin/feedback/:id', withUser((request) => {
    const item = state.feedback.find((f) => f.id === request.params.id);
    if (!item) return failure(404, 'Feedback not found');
    const { status, adminNotes } = body(request);
    if (status !== undefined) item.status = status;
    if (adminNotes !== undefined) item.adminNotes = adminNotes;
    return json({ success: true });
  }));

  router.on('DELETE', '/api/admin/feedback/:id', withUser((request) => {
    state.feedback = state.feedback.filter((f) => f.id !== request.params.id);
    return json({ success: true });
  }));

  // Developer tasks.
  router.on('GET', '/api/developer/tasks', withUser((request) => {
    const appId = request.query.get('appId');
    const status = request.query.get('status');
    const category = request.query.get('category');
    return json({
      tasks: state.tasks.filter(
        (t) => t.appId === appId && (!status || status === 'all' || t.status === status) && (!category || category === 'all' || t.category === category),
      ),
    });
  }));

  router.on('POST', '/api/developer/tasks', withUser((request, user) => {
    const fields = body(request);
    if (typeof fields.appId !== 'string' || typeof fields.title !== 'string' || fields.title.trim() === '') return failure(400, 'Title is required');
    const n = state.tasks.filter((t) => t.appId === fields.appId).length + 1;
    const task = {
      status: 'todo',
      priority: 'medium',
      category: 'feature',
      ...fields,
      id: state.nextId('task'),
      taskNumber: n,
      taskKey: `${fields.appId.slice(0, 4).toUpperCase()}-${n}`,
      createdByUserId: user.id,
      createdByName: user.displayName,
      orderIndex: n,
      createdAt: state.now(),
      updatedAt: state.now(),
    };
    state.tasks.push(task);
    return json({ task }, 201);
  }));

  router.on('PATCH', '/api/developer/tasks/:id', withUser((request) => {
    const task = state.tasks.find((t) => t.id === request.params.id);
    if (!task) return failure(404, 'Task not found');
    Object.assign(task, body(request), { id: task.id, updatedAt: state.now() });
    return json({ task });
  }));

  router.on('DELETE', '/api/developer/tasks/:id', withUser((request) => {
    state.tasks = state.tasks.filter((t) => t.id !== request.params.id);
    return json({ success: true });
  }));
}
