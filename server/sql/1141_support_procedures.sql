-- The four changes of the support desk. A school user raises tickets, writes in the thread of its
-- own tickets and reopens them; a platform operator writes in every thread, adds internal notes
-- and manages status, priority and assignee.

-- The caller's staff row for a support change: signed in, an operator or active staff whose
-- school is not suspended.
create function velmora_private.support_caller() returns public.school_users
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_me public.school_users;
begin
  if auth.uid() is null then
    raise exception 'Please sign in.' using errcode = '42501';
  end if;
  select * into v_me from public.school_users where id = auth.uid();
  if v_me.id is null then
    raise exception 'You do not have permission to use the support desk.' using errcode = '42501';
  end if;
  if v_me.role <> 'platform_admin' then
    perform velmora_private.require_staff(true);
  end if;
  return v_me;
end $$;

-- The ticket the caller may write in: its own, or any for an operator. Another account's ticket
-- is refused like one that does not exist.
create function velmora_private.support_ticket_for(p_me public.school_users, p_ticket_id uuid)
returns public.support_tickets
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_ticket public.support_tickets;
begin
  select * into v_ticket from public.support_tickets where id = p_ticket_id;
  if v_ticket.id is null or (p_me.role <> 'platform_admin' and v_ticket.created_by <> p_me.id) then
    raise exception 'You do not have permission to use this support ticket.' using errcode = '42501';
  end if;
  return v_ticket;
end $$;

create function public.create_support_ticket(p_category text, p_subject text, p_description text,
                                             p_priority text, p_current_route text,
                                             p_school_name text, p_diagnostics jsonb)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_me public.school_users := velmora_private.support_caller();
  v_subject text := velmora_private.trim_space(p_subject);
  v_description text := velmora_private.trim_space(p_description);
  v_ticket public.support_tickets;
begin
  if p_category is null or p_category not in ('login', 'admissions', 'students', 'teachers', 'assessments',
      'marks', 'results', 'attendance', 'reports', 'fees', 'payroll', 'library', 'portal', 'other') then
    raise exception 'Choose a support category.';
  end if;
  if p_priority is null or p_priority not in ('normal', 'urgent') then
    raise exception 'Support priority must be normal or urgent.';
  end if;
  if char_length(v_subject) not between 3 and 160 then
    raise exception 'Support subject must be 3 to 160 characters.';
  end if;
  if char_length(v_description) not between 5 and 4000 then
    raise exception 'Support description must be 5 to 4000 characters.';
  end if;
  if p_diagnostics is not null
     and (jsonb_typeof(p_diagnostics) <> 'object' or octet_length(p_diagnostics::text) > 4096) then
    raise exception 'Support diagnostics must be a small JSON object.';
  end if;

  insert into public.support_tickets (school_id, created_by, category, subject, description, priority,
                                      current_route, role_snapshot, school_name_snapshot, diagnostics)
  values (v_me.school_id, v_me.id, p_category, v_subject, v_description, p_priority,
          left(nullif(p_current_route, ''), 300), v_me.role,
          (select name from public.schools where id = v_me.school_id), coalesce(p_diagnostics, '{}'))
  returning * into v_ticket;
  insert into public.support_messages (ticket_id, sender_user_id, sender_role, message)
  values (v_ticket.id, v_me.id, v_me.role, v_description);
  return to_jsonb(v_ticket);
end $$;

create function public.post_support_message(p_ticket_id uuid, p_message text, p_internal_note boolean)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_me public.school_users := velmora_private.support_caller();
  v_ticket public.support_tickets := velmora_private.support_ticket_for(v_me, p_ticket_id);
  v_message text := velmora_private.trim_space(p_message);
  v_note boolean := coalesce(p_internal_note, false);
begin
  if v_note and v_me.role <> 'platform_admin' then
    raise exception 'Only Velmora Support can add internal notes.' using errcode = '42501';
  end if;
  if v_message = '' then
    raise exception 'Write a message before sending.';
  end if;
  if char_length(v_message) > 4000 then
    raise exception 'A support message can be at most 4000 characters.';
  end if;

  insert into public.support_messages (ticket_id, sender_user_id, sender_role, message, internal_note)
  values (v_ticket.id, v_me.id, v_me.role, v_message, v_note);
  update public.support_tickets set last_activity_at = now() where id = v_ticket.id;
  if v_me.role = 'platform_admin' and not v_note and v_ticket.created_by <> v_me.id then
    insert into public.notifications (school_id, user_id, title, message, kind, entity_type, entity_id)
    values (v_ticket.school_id, v_ticket.created_by, 'Velmora Support replied',
            v_ticket.ticket_number || ': ' || v_ticket.subject, 'info', 'support_ticket', v_ticket.id::text);
  end if;
end $$;

create function public.update_support_ticket(p_ticket_id uuid, p_status text, p_priority text,
                                             p_assigned_to uuid)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_me public.school_users := velmora_private.support_caller();
  v_ticket public.support_tickets;
begin
  if v_me.role <> 'platform_admin' then
    raise exception 'Only Velmora Support can manage support tickets.' using errcode = '42501';
  end if;
  v_ticket := velmora_private.support_ticket_for(v_me, p_ticket_id);
  if p_status is null or p_status not in ('open', 'in_progress', 'waiting_on_school', 'resolved', 'closed') then
    raise exception 'Choose a support ticket status.';
  end if;
  if p_priority is null or p_priority not in ('normal', 'urgent') then
    raise exception 'Support priority must be normal or urgent.';
  end if;
  if p_assigned_to is not null
     and not exists (select from public.school_users where id = p_assigned_to and role = 'platform_admin') then
    raise exception 'Assign the ticket to a Velmora Support operator.';
  end if;

  update public.support_tickets
     set status = p_status, priority = p_priority, assigned_to = p_assigned_to, last_activity_at = now(),
         resolved_at = case when p_status = 'resolved' then coalesce(resolved_at, now()) end,
         closed_at = case when p_status = 'closed' then coalesce(closed_at, now()) end
   where id = v_ticket.id;
  if p_status <> v_ticket.status then
    insert into public.notifications (school_id, user_id, title, message, kind, entity_type, entity_id)
    values (v_ticket.school_id, v_ticket.created_by, 'Support ticket updated',
            v_ticket.ticket_number || ' is now ' || replace(p_status, '_', ' ') || '.', 'info',
            'support_ticket', v_ticket.id::text);
  end if;
end $$;

create function public.reopen_support_ticket(p_ticket_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_me public.school_users := velmora_private.support_caller();
  v_ticket public.support_tickets := velmora_private.support_ticket_for(v_me, p_ticket_id);
begin
  if v_ticket.created_by <> v_me.id then
    raise exception 'Only the person who raised a support ticket can reopen it.' using errcode = '42501';
  end if;
  if v_ticket.status not in ('resolved', 'closed') then
    raise exception 'Only a resolved or closed support ticket can be reopened.';
  end if;
  update public.support_tickets
     set status = 'open', resolved_at = null, closed_at = null, last_activity_at = now()
   where id = v_ticket.id;
end $$;
